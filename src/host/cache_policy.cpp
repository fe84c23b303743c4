/*
 * Picks the Cache-Control value of a static file from its extension and, failing that, from the
 * top folder of its URL.
 */
#include "host/cache_policy.h"

#include "base/text.h"

namespace orvo::host {

namespace {

std::string_view extension_of(std::string_view file) {
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole name is kept.
  const std::string_view name = file.substr(file.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

bool rewritten_in_place(std::string_view file) {
  const std::string_view ext = extension_of(file);
  for (const char* page : {".htm", ".html", ".shtml", ".xml"})
    if (text::iequals(ext, page)) return true;
  return false;
}

std::string_view first_folder(std::string_view url_path) {
  while (!url_path.empty() && url_path.front() == '/') url_path.remove_prefix(1);
  // "/UploadFiles/a.jpg" gives "UploadFiles"; "/logo.gif" has no folder and gives "".
  const size_t slash = url_path.find('/');
  return slash == std::string_view::npos ? std::string_view() : url_path.substr(0, slash);
}

}  // namespace

std::string cache_control_of(std::string_view url_path, std::string_view file) {
  // Tested first, so a page below UploadFiles is still asked about at each use.
  if (rewritten_in_place(file)) return "no-cache";
  if (text::iequals(first_folder(url_path), "UploadFiles"))
    return "public, max-age=31536000, immutable";
  return "public, max-age=300";
}

}  // namespace orvo::host
