#include "console/articles/list_run_guard.h"

#include "base/text.h"

namespace orvo::console {

std::optional<host::SiteAnswer> ListRunGuard::before_run(const host::SiteRequest& request) {
  const host::Request& r = *request.fields;
  if (r.value("From") != "console" || r.value("result") != "exe" ||
      !text::trim(r.value("CategoryID")).empty())
    return std::nullopt;
  try {
    Frame frame(*setup_, request);
    // Without a user the page itself sends the browser to the login.
    if (!frame.user()) return std::nullopt;
    View view = frame.view(frame.texts()("AllArticlesTitle"));
    view.set("problem", frame.texts()("OneCategoryAtATime"));
    return frame.page("message", view, 422);
  } catch (const std::exception&) {
    return std::nullopt;  // the page reports what is wrong with the database
  }
}

}  // namespace orvo::console
