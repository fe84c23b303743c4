// The article form: what the editor posted, prepared for storing and
// publishing (`getnewsform`), and the check before an article is saved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/context.h"
#include "pages/article_pages.h"
#include "pages/category_pages.h"

namespace orvo::news {

// What the news form preparation read from the article form and the
// request's category; what the news operations and the follow-up buttons use.
struct NewsForm {
  std::string chain;  // the request's CategoryID, as submitted
  std::vector<std::string> chain_ids;
  std::string category_name, not_page;
  std::string title, short_title, keywords, obj_url, title_news, title_color, short_title_color;
  std::string rate, specialty, old_specialty, source, author, editor, click, recommend, auditing,
      source_url;
  std::string file_name, date_path, input_date, content;
  std::optional<std::string> pic_path, pic_depict;  // null when not given
  std::string folder_path;                          // each category's folder and "/"
  std::string templet, sub_templet, index_templet;  // normalised
  std::string ext;                                  // the category's page extension
  long page_size = 0;
  std::string category_path, parent_category;
  std::optional<long> highest_page;
  long page_no = 1;
  // The article its pages show: the form's values, then those stored.
  pages::Article article;
};

// The request's category as the interactive page writers refresh it.
pages::WorkingCategory working_category(const NewsForm& form);

// The form of the request and its category: normalised content, cleaned
// (writer_html.h) for a writer without the unfiltered-HTML key, category
// folders (created when missing), templates, page size and the page number
// a new article gets. Null after reporting a failure; ends the request with
// the failure box when the chain is not its category's real chain, when a
// folder name or extension of it is not a plain name, or when a "Modify"
// names its files with anything but plain names.
std::optional<NewsForm> getnewsform(front::Context& ctx);

// The failure box of the article form ("NewsSave_News_AddWrong"); the request ends.
[[noreturn]] void refuse_form(front::Context& ctx);

// Fetches the remote images of the prepared body into the site's
// remote-image folder and points the body at the copies. It reaches out to
// other servers and writes files, so it runs only once the action's
// permission check has passed. Returns false after reporting a failure.
bool localise_images(front::Context& ctx, NewsForm& form);

// True when the form may not be saved: no title, no content for an
// ordinary article, or a date that is no date. A form that names a topic
// that is not there ends the request with the topic's failure box.
bool checknews(front::Context& ctx, const NewsForm& form);

// The last sub-page number of `chain`, nullopt when the chain has no article.
std::optional<long> last_page_number(store::Database& db, const std::string& chain);

// The page number of a new article of `chain`: the last page while it holds
// fewer than `page_size` articles, else the next one. Sets `highest` to the
// last page number, or nullopt when the chain has no article.
long new_page_number(store::Database& db, const std::string& chain, long page_size,
                     std::optional<long>& highest);

// The longest title an article may have, in characters (code points), once
// trimmed: every list shows titles whole. `checknews` refuses longer ones.
inline constexpr size_t kLongestTitle = 255;
bool title_within_limit(std::string_view title);

}  // namespace orvo::news
