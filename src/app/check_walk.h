// The one walk of the site folder that the check makes: every regular file
// below the site root, by its "/"-separated path relative to the root.
// Symbolic links are neither followed nor listed: nothing the check reads
// or removes lies outside the site folder.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace orvo::app::check {

struct SiteFiles {
  std::unordered_set<std::string> files;
};

// Throws when the site root cannot be read; an unreadable folder below it
// is skipped.
SiteFiles walk_site(const std::filesystem::path& site_root);

}  // namespace orvo::app::check
