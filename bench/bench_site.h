// The sites of the whole-system bench: the demo instance grown to a given
// number of articles, built once and kept in a cache folder.
//
// The articles are shaped as in regen_bench: 4,000-character bodies, half in
// "Sports" (chain "2") and half in "Football" (chain "2,3"), keyword "sport"
// so that each page lists 5 related articles, 48 a day, every one with its
// own date folder and file name. A cached site is named by its size, the
// generator's version and a fingerprint of what a fresh instance holds
// (schema, demo templates), so an engine that changes either builds anew.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace orvo::bench {

inline constexpr int kGeneratorVersion = 1;
inline constexpr int kArticlesPerDay = 48;
inline constexpr int kPageSize = 10;  // the demo categories'
inline constexpr const char* kAdminPassword = "bench password";

// On PostgreSQL (`server` a postgresql:// address of the server, whose user
// may make databases) each cached site has a database of its own beside its
// folder, and a work copy is a database made from it as a template.

// The instance folder of the cached site with `articles` articles, built
// first when missing. Progress lines go to `log`. `server` is "" for SQLite.
std::filesystem::path cached_site(const std::filesystem::path& cache, int articles,
                                  std::ostream& log, const std::string& server = "");

// Copies the cached instance to `work` (replacing what is there) and points
// the copy's absolute paths (and, on PostgreSQL, its database) at itself.
void copy_site(const std::filesystem::path& cached, const std::filesystem::path& work,
               const std::string& server = "");

// Removes a work copy, its database included.
void remove_site(const std::filesystem::path& work, const std::string& server = "");

}  // namespace orvo::bench
