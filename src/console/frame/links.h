// Addresses of the console's pages, with their query values encoded.
#pragma once

#include <string>
#include <string_view>

#include "store/database.h"

namespace orvo::console {

inline constexpr const char* kEditorPath = "/admin/news/NewsAdd.asp";
inline constexpr const char* kListPath = "/admin/news/NewsManage.asp";
inline constexpr const char* kReviewsPath = "/admin/news/ReviewManage.asp";
inline constexpr const char* kRevisionsPath = "/admin/news/NewsRevisions.asp";

// The editor of a new article in the category; "" name and chain for none chosen.
std::string new_article_url(std::string_view category_name, std::string_view chain);
// The editor of an existing article.
std::string article_editor_url(std::string_view news_id);
// The editor of a draft (console/articles/draft_rights.h).
std::string draft_editor_url(std::string_view draft_id);
// The article list of the category.
std::string article_list_url(std::string_view category_name, std::string_view chain);

// The kept versions of an article.
std::string revisions_url(std::string_view news_id);

// The reviews of an article; of the whole site for "".
std::string reviews_url(std::string_view news_id);

// The first page of a stored article on the public site, or "" when its
// category rows are gone.
std::string public_article_url(store::Database& db, const std::string& site_url,
                               const std::string& chain, const std::string& date_path,
                               const std::string& file_name);

}  // namespace orvo::console
