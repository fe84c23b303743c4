// The site's settings as the settings page edits them: the `Config` row and
// the site index (`IndexManage`), read, checked and stored.
//
// Values are texts as typed. `IndexPath` is shown, posted and stored relative
// to the site root ("index.htm", "news/index.htm"); an absolute path that an
// older instance stored is shown relative when it lies below the site root.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/web_host.h"
#include "store/database.h"

namespace orvo::console {

struct Settings {
  std::string language, timeout, domain, word_size, review_count, review_template, image_folder,
      photo_news, index_path, index_template, search_template, iframe_hosts;
  bool index_at_up = true;
  bool click_once = false;    // count one view per address and article a minute
  bool review_audit = false;  // readers' reviews wait for approval
};

// The form's field names, in the page's order (the column names).
const std::vector<std::string>& settings_fields();

Settings stored_settings(store::Database& db, const std::filesystem::path& site_root);
Settings posted_settings(const host::Request& fields);

// The language codes a site may choose: the files of its language folder.
std::vector<std::string> language_files(const std::filesystem::path& folder);

// What is wrong, by field name: the text key of the reason. Empty when all is well.
std::map<std::string, std::string> settings_problems(const Settings& settings,
                                                     const std::vector<std::string>& languages);

// Makes the remote image folder and the index page's folder below the site
// root; the field names whose folder could not be made.
std::map<std::string, std::string> make_settings_folders(const std::filesystem::path& site_root,
                                                         const Settings& settings);

// Stores checked settings in one transaction.
void save_settings(store::Database& db, const Settings& settings);

}  // namespace orvo::console
