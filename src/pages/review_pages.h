// The first review page of an article: empty for a new article
// (`createreview`), filled with the stored reviews on regeneration
// (`recreatereview`). Reviews are posted by the site's review script.
#pragma once

#include <string>

#include "pages/article_pages.h"
#include "pages/page_values.h"
#include "publish/desk.h"

namespace orvo::pages {

// The review page of an article without reviews; `ext` is the page extension.
std::string crreview(publish::Desk& desk, const std::string& templ, const std::string& title,
                     const std::string& news_id, const std::string& file_name,
                     const std::string& ext);

// Writes "qx-<file name>-1.<ext>" in the article's folder, for the article's
// `news_id`, or when that is not known, for the newest article with `title`
// (the submitted one, trimmed) and the article's file name.
void createreview(publish::Desk& desk, const Article& article, const std::string& ext,
                  const std::string& title);

// The file of review page `page` of an article, in its date folder:
// "qx-<file name>-<page>.<ext>".
std::string review_page_file_name(const std::string& file_name, long page, const std::string& ext);

struct ReviewPage {
  std::string article_address;
  std::string title;
  long per_page = 0;
  std::string news_id;
  long page = 1;
  std::string root_url, ext, file_name;
};

// Review page n from the stored reviews. Reader-written fields are escaped for HTML.
std::string recrreview(publish::Desk& desk, const std::string& templ, const ReviewPage& page);

// Writes review page `page` of a stored article; its folder must exist.
// With a `row_version`, only while the row is of that version (see
// `write_article_file`).
void recreatereview(publish::Desk& desk, long page, const std::string& folder_path,
                    const std::string& ext, const std::string& date_path,
                    const std::string& file_name, const std::string& title,
                    const std::string& news_id, const std::string& row_version = "");
// The same, reusing the settings that earlier review pages read.
void recreatereview(PageValues& values, long page, const std::string& folder_path,
                    const std::string& ext, const std::string& date_path,
                    const std::string& file_name, const std::string& title,
                    const std::string& news_id, const std::string& row_version = "");

// The product credit of regenerated review pages.
inline constexpr const char* kProductCredit = "OrvoPro";

}  // namespace orvo::pages
