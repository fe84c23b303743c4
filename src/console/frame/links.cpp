/*
 * Console addresses are a fixed path plus a query whose values are URL-encoded here, so callers
 * pass raw names and ids. The public address differs: it is worked out from the category rows
 * through the database and then passes `safe_link`.
 */
#include "console/frame/links.h"

#include "base/escape.h"
#include "console/frame/render.h"
#include "site/addresses.h"

namespace orvo::console {

namespace {

std::string category_query(std::string_view name, std::string_view chain) {
  return "?CategoryName=" + text::encode_url_component(name) +
         "&CategoryID=" + text::encode_url_component(chain);
}

}  // namespace

std::string new_article_url(std::string_view category_name, std::string_view chain) {
  // The chain alone decides: without one the name is dropped too, and the address carries no
  // query.
  if (chain.empty()) return kEditorPath;
  return kEditorPath + category_query(category_name, chain);
}

std::string article_editor_url(std::string_view news_id) {
  return std::string(kEditorPath) + "?NewsID=" + text::encode_url_component(news_id);
}

std::string draft_editor_url(std::string_view draft_id) {
  return std::string(kEditorPath) + "?DraftID=" + text::encode_url_component(draft_id);
}

std::string article_list_url(std::string_view category_name, std::string_view chain) {
  // Unlike `new_article_url`, an empty chain still gives a query, with an empty CategoryID.
  return kListPath + category_query(category_name, chain);
}

std::string revisions_url(std::string_view news_id) {
  return std::string(kRevisionsPath) + "?NewsID=" + text::encode_url_component(news_id);
}

std::string reviews_url(std::string_view news_id) {
  if (news_id.empty()) return kReviewsPath;
  return std::string(kReviewsPath) + "?NewsID=" + text::encode_url_component(news_id);
}

std::string public_article_url(store::Database& db, const std::string& site_url,
                               const std::string& chain, const std::string& date_path,
                               const std::string& file_name) {
  // A `Failure` from the lookup or the address becomes "", whatever its cause; other exceptions
  // reach the caller.
  try {
    site::CategoryLookup categories(db);
    return safe_link(site::article_page_address(categories, site_url, chain, date_path, file_name));
  } catch (const Failure&) {
    return "";
  }
}

}  // namespace orvo::console
