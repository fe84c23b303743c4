/*
 * Derives root URLs, category folders and article names from values passed in, with `Category`
 * rows as the one thing read from the database. Folder names and the extension go through
 * `checked` before they are handed out, since callers join them into paths.
 */
#include "site/site_paths.h"

#include <cstdio>

#include "base/failure.h"
#include "base/text.h"
#include "site/addresses.h"
#include "site/plain_name.h"

namespace orvo::site {

namespace {

// Everything up to and including the last "/", or "" when there is none.
std::string through_last_slash(const std::string& s) {
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string drop_last(const std::string& s, Where where) {
  if (s.empty())
    throw Failure(failure_number::kInvalidArgument,
                  "the administration page must lie two folder levels below the site root", where);
  return s.substr(0, s.size() - 1);
}

}  // namespace

// The first cut removes the page name, and each later pair removes one folder:
// "/site/admin/news/save.asp" becomes "/site/admin/news/", "/site/admin/" and then "/site/".
// `drop_last` must take off the final slash first, or the next cut would find that same slash
// again.
std::string site_root_url(std::string_view server_name, std::string_view path_info, Where where) {
  std::string path = text::to_lower(through_last_slash(std::string(path_info)));
  path = through_last_slash(drop_last(path, where));
  path = through_last_slash(drop_last(path, where));
  return "http://" + std::string(server_name) + path;
}

std::string category_chain(std::string_view parent, std::string_view id) {
  if (parent == "0") return std::string(id);
  return std::string(parent) + "," + std::string(id);
}

std::vector<std::string> split_chain(std::string_view chain) {
  return text::split(chain, ',');
}

CategoryFolder category_folder(store::Database& db, const std::vector<std::string>& chain,
                               Where where) {
  CategoryLookup categories(db);
  CategoryFolder folder;
  for (const std::string& id : chain) {
    const CategoryRow& row = categories.row(id, where);
    checked(row.path, "CategoryPath", where);
    folder.own_path = row.path;
    folder.path += row.path + "/";
    folder.url += row.path + "/";
    folder.ext = row.ext;
    folder.name = row.name;
  }
  // Only the last extension is used, so only it is checked. An empty chain also throws here,
  // because an empty extension is not a plain name.
  checked(folder.ext, "FileExt", where);
  return folder;
}

// The padding keeps dates apart: without it, 11 January and 1 November 2005 would both give
// "2005111".
std::string date_path(const LocalTime& t) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d%02d%02d", t.year, t.month, t.day);
  return buf;
}

std::string file_name(const LocalTime& t) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string trailer_line(const LocalTime& now, std::string_view server_name) {
  return "<!--Published Date:" + general_date(now) + "   Power by " + std::string(server_name) +
         "-->";
}

}  // namespace orvo::site
