/*
 * Carries the site's settings between the database, the posted form and the `Settings` value, and
 * checks them on the way. A view of the page needs `stored_settings` alone. A posted form goes
 * through `posted_settings`, `settings_problems`, `make_settings_folders` and then
 * `save_settings`, and each step hands its result on by value, with no state kept between calls.
 * The order matters: `save_settings` turns texts into numbers without checking them again, and the
 * folders are made from paths that the check has already held to plain names.
 */
#include "console/settings/settings_form.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/text.h"
#include "news/html_allow.h"
#include "publish/changed_pages.h"
#include "site/plain_name.h"
#include "site/site_address.h"
#include "store/settings.h"

namespace orvo::console {

namespace fs = std::filesystem;

namespace {

// Nine digits at most, so the number always fits the column.
bool whole_number_from_one(const std::string& value) {
  // The whole text must match, so "", "-5" and "1.5" fail on the pattern, while "0" and "000"
  // match it and fail on n >= 1. "007" passes as 7, and the largest value accepted is 999999999.
  long long n = 0;
  return RE2::FullMatch(value, "([0-9]{1,9})", &n) && n >= 1;
}

// Plain names joined by "/": it stays below the site root.
bool relative_folder(const std::string& value) {
  // `all_of` is true of an empty list, so the empty text is refused here and does not depend on
  // how it is split.
  if (value.empty()) return false;
  const std::vector<std::string> parts = text::split(value, '/');
  return std::all_of(parts.begin(), parts.end(),
                     [](const std::string& part) { return site::plain_name(part); });
}

std::string trimmed(const host::Request& fields, const char* name) {
  return std::string(text::trim(fields.value(name)));
}

// The stored physical path, relative to the site root when it lies below it.
std::string relative_index(const std::string& stored, const fs::path& site_root) {
  const fs::path path(std::string(text::trim(stored)));
  // Works on the path texts alone, so neither path has to exist. With the root "/srv/site",
  // "/srv/site/news/index.htm" becomes "news/index.htm". "/srv/other/index.htm" becomes
  // "../other/index.htm", which starts with ".." and so comes back whole. A path already stored as
  // relative has no relation to an absolute root: the result is empty and the stored text is kept.
  const fs::path relative = path.lexically_relative(site_root);
  if (relative.empty() || *relative.begin() == "..") return path.generic_string();
  return relative.generic_string();
}

// "news/index.htm" gives "news". "index.htm" gives "", which stands for the site root itself.
std::string index_folder(const std::string& index_path) {
  const size_t slash = index_path.find_last_of('/');
  return slash == std::string::npos ? "" : index_path.substr(0, slash);
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. The names
// and their order match `kSpecs` of the settings page; a change to one list needs the same change
// in the other.
const std::vector<std::string>& settings_fields() {
  static const std::vector<std::string> fields = {"Language",
                                                  "STimeOut",
                                                  "YourDomain",
                                                  "WordSize",
                                                  "ReviewCount",
                                                  "ReviewTemplet",
                                                  "RemoteImageSavePath",
                                                  "PhotoNews",
                                                  "IndexPath",
                                                  "IndexTemplet",
                                                  "AtUp",
                                                  "SearchTemplet",
                                                  "ClickOnce",
                                                  "ReviewAudit",
                                                  "IframeHosts"};
  return fields;
}

// A missing row is no error: its members keep the defaults of `Settings`, which are empty texts,
// both review and click flags off, and `index_at_up` on.
Settings stored_settings(store::Database& db, const fs::path& site_root) {
  Settings s;
  store::Cursor config = store::settings::all_config(db);
  if (!config.eof()) {
    s.language = config.field("Language").text();
    s.timeout = config.field("STimeOut").text();
    s.domain = config.field("YourDomain").text();
    s.word_size = config.field("WordSize").text();
    s.review_count = config.field("ReviewCount").text();
    s.review_template = config.field("ReviewTemplet").text();
    s.image_folder = config.field("RemoteImageSavePath").text();
    s.photo_news = config.field("PhotoNews").text();
    s.search_template = config.field("SearchTemplet").text();
    s.click_once = config.field("ClickOnce").truth();
    s.review_audit = config.field("ReviewAudit").truth();
    s.iframe_hosts = config.field("IframeHosts").text();
  }
  store::Cursor index = store::settings::site_index(db);
  if (!index.eof()) {
    s.index_path = relative_index(index.field("IndexPath").text(), site_root);
    s.index_template = index.field("IndexTemplet").text();
    s.index_at_up = index.field("AtUp").truth();
  }
  return s;
}

// Templates and the picture marker are taken exactly as posted, outer blanks included; the other
// texts are trimmed, so a stray space does not fail a check.
Settings posted_settings(const host::Request& fields) {
  Settings s;
  s.language = trimmed(fields, "Language");
  s.timeout = trimmed(fields, "STimeOut");
  s.domain = trimmed(fields, "YourDomain");
  s.word_size = trimmed(fields, "WordSize");
  s.review_count = trimmed(fields, "ReviewCount");
  s.review_template = fields.value("ReviewTemplet");
  s.image_folder = trimmed(fields, "RemoteImageSavePath");
  s.photo_news = fields.value("PhotoNews");
  s.index_path = trimmed(fields, "IndexPath");
  s.index_template = fields.value("IndexTemplet");
  // Browsers leave an unticked box out of the form, so an empty value means off and any other text
  // means on. This also replaces the default `true` of the member.
  s.index_at_up = !fields.value("AtUp").empty();
  s.search_template = fields.value("SearchTemplet");
  s.click_once = !fields.value("ClickOnce").empty();
  s.review_audit = !fields.value("ReviewAudit").empty();
  s.iframe_hosts = trimmed(fields, "IframeHosts");
  return s;
}

std::vector<std::string> language_files(const fs::path& folder) {
  std::vector<std::string> codes;
  std::error_code error;
  // The error code keeps a missing or unreadable folder from throwing: the list is then empty, and
  // `settings_problems` refuses every language. A failure midway ends the walk with the names
  // found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(error) && site::plain_name(name)) codes.push_back(name);
  }
  // The order in which a directory is walked is unspecified; sorting keeps the choices in the same
  // place each time.
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Fields are checked independently, so one refused form reports all its problems together.
// Templates and the picture marker have no check.
std::map<std::string, std::string> settings_problems(const Settings& s,
                                                     const std::vector<std::string>& languages) {
  std::map<std::string, std::string> problems;
  if (std::find(languages.begin(), languages.end(), s.language) == languages.end())
    problems["Language"] = "BadLanguage";
  if (!whole_number_from_one(s.timeout)) problems["STimeOut"] = "BadWholeNumber";
  if (!site::site_address(s.domain)) problems["YourDomain"] = "BadDomain";
  if (!whole_number_from_one(s.word_size)) problems["WordSize"] = "BadWholeNumber";
  if (!whole_number_from_one(s.review_count)) problems["ReviewCount"] = "BadWholeNumber";
  // Empty turns the localisation of remote images off.
  if (!s.image_folder.empty() && !relative_folder(s.image_folder))
    problems["RemoteImageSavePath"] = "BadFolder";
  // Unlike the image folder, an empty path is refused here, because `relative_folder` rejects it.
  if (!relative_folder(s.index_path)) problems["IndexPath"] = "BadIndexPath";
  if (!news::plain_frame_hosts(s.iframe_hosts)) problems["IframeHosts"] = "BadIframeHosts";
  return problems;
}

std::map<std::string, std::string> make_settings_folders(const fs::path& site_root,
                                                         const Settings& s) {
  std::map<std::string, std::string> problems;
  const auto make = [&](const std::string& folder, const char* field) {
    std::error_code error;
    // create_directories is content with a folder that is there already.
    if (!folder.empty()) fs::create_directories(site_root / folder, error);
    // The second test also catches a name that exists but is not a folder. An empty folder skips
    // both tests: it means no image folder, or an index page directly in the site root.
    if (error || (!folder.empty() && !fs::is_directory(site_root / folder)))
      problems[field] = "FolderNotMade";
  };
  make(s.image_folder, "RemoteImageSavePath");
  // Runs even when the first folder failed, so both fields can be reported at once.
  make(index_folder(s.index_path), "IndexPath");
  return problems;
}

void save_settings(store::Database& db, const Settings& s) {
  // `stoll` throws on a text without a number, so the settings must have passed
  // `settings_problems`; its limit of nine digits also rules out overflow.
  const auto number = [](const std::string& v) { return static_cast<std::int64_t>(std::stoll(v)); };
  // Stored relative to the site root, as init stores it.
  const std::string& index_path = s.index_path;
  db.transaction([&] {
    // The values are matched by position, and many neighbours are texts, so two swapped ones would
    // still compile and end up in each other's column.
    store::settings::set_config(
        db, {s.language, number(s.timeout), s.domain, number(s.word_size), number(s.review_count),
             s.review_template, s.image_folder, s.photo_news, s.search_template, s.click_once,
             s.review_audit, s.iframe_hosts});
    store::settings::set_site_index(db, index_path, s.index_template, s.index_at_up);
    // The language, the picture marker and the templates are on every page.
    publish::everything_changed(db);
  });
}

}  // namespace orvo::console
