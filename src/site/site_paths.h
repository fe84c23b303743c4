// How the public site's files and addresses are named, from values alone:
// the site root URL, category chains and folder paths, page extensions, and
// the date folder and file name of a new article. Nothing here reads the
// request; the request-bound helpers are in front/request_paths.h.
#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "store/database.h"

namespace orvo::site {

using Where = std::source_location;

// The site root URL from the host name and the virtual path of the
// administration page: "http://" + host + the path two folder levels up, lower-cased
// ("/Site/Admin/News/NewsSave.asp" gives "/site/"). One level below the root gives
// "http://" + host alone; a page in the root itself has no such URL and throws.
std::string site_root_url(std::string_view server_name, std::string_view path_info,
                          Where where = Where::current());

// The chain of a category: its own ID when `parent` is "0", else parent + "," + ID.
std::string category_chain(std::string_view parent, std::string_view id);

// The IDs of a chain, root first: the text split at every ",", as it stands
// (no trimming; "" gives one empty ID). Whether the IDs form a real chain is
// `real_chain`'s question (plain_name.h).
std::vector<std::string> split_chain(std::string_view chain);

// The folder of a category chain, relative to the site root: each category's
// `CategoryPath` followed by "/", root first. Also the target category's page
// extension and name. Throws when an ID of the chain has no `Category` row,
// and `UnsafeName` when a folder name or the extension is not a plain name.
struct CategoryFolder {
  std::string path;      // file-system form, e.g. "news/sports/"
  std::string url;       // address form; on this platform the same names and "/"
  std::string ext;       // `FileExt` of the target category
  std::string name;      // `CategoryName` of the target category
  std::string own_path;  // `CategoryPath` of the target category
};
CategoryFolder category_folder(store::Database& db, const std::vector<std::string>& chain,
                               Where where = Where::current());

// An article's date folder ("20050301") and file name ("093005") for the
// moment `t`, which must be a real local time (from the clock or a parsed date).
std::string date_path(const LocalTime& t);
std::string file_name(const LocalTime& t);

// The first line of every generated page: when it was written and by which
// host name.
std::string trailer_line(const LocalTime& now, std::string_view server_name);

}  // namespace orvo::site
