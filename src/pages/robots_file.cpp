#include "pages/robots_file.h"

namespace orvo::pages {

std::string robots_text(const std::string& root_url) {
  return std::string(kRobotsMark) +
         "; replace this file to keep your own.\n"
         "User-agent: *\n"
         "Disallow: /admin/\n"
         "Sitemap: " +
         root_url + "sitemap.xml\n";
}

bool write_robots(const store::FileStore& files, const std::filesystem::path& site_root,
                  const std::string& root_url) {
  const std::filesystem::path file = site_root / "robots.txt";
  // Looked at, then written: an owner's file put in between is replaced
  // once, and kept from the next write on, as any later one is.
  if (files.file_exists(file)) {
    store::TextReader in = files.open_text_file(file);
    const std::string first = in.at_end() ? "" : in.read_line();
    if (!first.starts_with(kRobotsMark)) return false;
  }
  const std::string text = robots_text(root_url);
  files.write_text_file(file, text);
  return true;
}

}  // namespace orvo::pages
