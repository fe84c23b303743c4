/*
 * Both renderers pass the embedded files to `render_mustache`, so a caller's own text can include
 * the same partials as a built-in template. `where` travels along, so that a failure can point at
 * the calling page.
 */
#include "console/frame/render.h"

#include "base/escape.h"
#include "base/failure.h"
#include "base/mustache_page.h"
#include "console/frame/embedded_files.h"

namespace orvo::console {

std::string render_text(std::string_view templ, const View& view, std::source_location where) {
  return render_mustache(templ, view, &embedded_files(), "the console template text", where);
}

std::string render(std::string_view name, const View& view, std::source_location where) {
  // The keys carry the extension: "home" is looked up as "home.mustache".
  const auto found = embedded_files().find(std::string(name) + ".mustache");
  if (found == embedded_files().end())
    throw Failure(failure_number::kInvalidArgument,
                  "there is no console template " + std::string(name), where);
  return render_mustache(found->second, view, &embedded_files(),
                         "the console template " + std::string(name), where);
}

std::string safe_link(std::string_view address) {
  return text::link_address(address);
}

}  // namespace orvo::console
