/*
 * Looks up a compiled-in template and fills it from a view, reporting a missing or unparsable one
 * at the caller's source location.
 */
#include "reader/render.h"

#include "base/failure.h"
#include "base/mustache_page.h"
#include "reader/embedded_files.h"

namespace orvo::reader {

std::string render(std::string_view name, const View& view, std::source_location where) {
  // The map's keys carry the extension: "notice" is found as "notice.mustache".
  const std::string file = std::string(name) + ".mustache";
  const auto found = embedded_files().find(file);
  if (found == embedded_files().end())
    throw Failure(failure_number::kInvalidArgument, "there is no reader template " + file, where);
  // No partials: the public scripts' templates include none.
  return render_mustache(found->second, view, nullptr, "the reader template " + file, where);
}

}  // namespace orvo::reader
