// The first review page of an article: empty for a new article
// (`createreview`), filled with the stored reviews on regeneration
// (`recreatereview`). Reviews are posted by the site's review script.
#pragma once

#include <string>

#include "front/context.h"
#include "pages/page_values.h"

namespace orvo::pages {

// The review page of an article without reviews.
std::string crreview(front::Context& ctx, const std::string& templ, const std::string& title,
                     const std::string& news_id, const std::string& file_name);

// Writes "qx-<file name>-1.<ext>" in the current article's folder, for the
// current article's `news_id`, or when that is not known, for the newest
// article with the request's title and this file name.
void createreview(front::Context& ctx, const std::string& file_name);

struct ReviewPage {
  std::string article_address;
  std::string title;
  long per_page = 0;
  std::string news_id;
  long page = 1;
  std::string root_url, ext, file_name;
};

// Review page n from the stored reviews. Reader-written fields are escaped for HTML.
std::string recrreview(front::Context& ctx, const std::string& templ, const ReviewPage& page);

// Writes review page `page` of a stored article; its folder must exist.
// With a `row_version`, only while the row is of that version (see
// `write_article_file`).
void recreatereview(front::Context& ctx, long page, const std::string& folder_path,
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
