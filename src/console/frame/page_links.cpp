#include "console/frame/page_links.h"

#include <cstdlib>

namespace orvo::console {

namespace {

// Page links on each side of the current page.
constexpr long kPagesAround = 4;

}  // namespace

View page_links(long page, long pages, const std::string& url_prefix) {
  View items = View::list();
  for (long n = 1; n <= pages; ++n) {
    if (n != 1 && n != pages && std::labs(n - page) > kPagesAround) continue;
    items.add(View()
                  .set("number", n)
                  .set("current", n == page)
                  .set("url", url_prefix + std::to_string(n)));
  }
  return items;
}

}  // namespace orvo::console
