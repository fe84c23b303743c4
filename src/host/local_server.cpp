#include "host/local_server.h"

#include <string>

#include "base/text.h"

namespace orvo::host {

LocalServer::LocalServer(std::filesystem::path page_folder, std::filesystem::path site_root,
                         const std::atomic<bool>* stopping)
    : page_folder_(std::move(page_folder)), site_root_(std::move(site_root)), stopping_(stopping) {}

std::filesystem::path LocalServer::map_path(std::string_view virtual_path) const {
  const std::string slashed = text::replace_all(virtual_path, "\\", "/");
  std::filesystem::path mapped;
  if (!slashed.empty() && slashed.front() == '/')
    mapped = site_root_ / slashed.substr(1);
  else
    mapped = page_folder_ / slashed;
  mapped = mapped.lexically_normal();
  // "a/b/.." normalises to "a/"; keep folder paths without the trailing separator
  // so that callers can append a name with "/".
  if (mapped.has_parent_path() && !mapped.has_filename()) mapped = mapped.parent_path();
  return mapped;
}

}  // namespace orvo::host
