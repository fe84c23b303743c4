#include "app/check_walk.h"

#include "base/failure.h"

namespace orvo::app::check {

SiteFiles walk_site(const std::filesystem::path& site_root) {
  namespace fs = std::filesystem;
  SiteFiles found;
  std::error_code ec;
  auto it = fs::recursive_directory_iterator(site_root,
                                             fs::directory_options::skip_permission_denied, ec);
  if (ec)
    throw Failure(ec.value(),
                  "cannot read the site folder " + site_root.string() + ": " + ec.message());
  const size_t root_length = site_root.native().size() + 1;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // The entry's own type, not its target's: a link to a file elsewhere is not the site's.
    if (!it->is_symlink(ec) && it->is_regular_file(ec))
      found.files.insert(it->path().native().substr(root_length));
  }
  if (ec)
    throw Failure(ec.value(),
                  "cannot read the site folder " + site_root.string() + ": " + ec.message());
  return found;
}

}  // namespace orvo::app::check
