// Article pages: an article body split into pages, each written from the
// category's article template with its page bar, related articles,
// navigation bar, review form and counter scripts.
//
// The publishing path (`pagination`, `createhtml`) writes the request's
// current article (`Context::article`); the regeneration path
// (`repagination`, `recreatehtml`) takes a stored article as arguments.
#pragma once

#include <string>
#include <vector>

#include "front/context.h"
#include "pages/page_values.h"

namespace orvo::pages {

// How a body is cut into pages, by the first rule that applies: `no_paging`
// keeps one page; "[qx:page]" markers cut at each marker (the test and the
// cut look at `marked`, the body as the markers are searched in); "<TABLE"
// keeps one page; otherwise cuts after a "<BR>" once a page has `word_size`
// characters. Throws when `word_size` is 0.
std::vector<std::string> split_pages(const std::string& body, const std::string& marked,
                                     bool no_paging, long word_size);

// The review block of a page ("[qx:review]" inner "[/qx:review]") and the
// form that replaces it, posting to the site's review script.
struct ReviewForm {
  std::string block;  // "" when the page has none
  std::string form;
};
ReviewForm review_form(const std::string& text, const std::string& root_url,
                       const std::string& news_id, bool ignore_case = false);

// Returns the file names of the pages, in page order, each written or its
// failure reported; none when the body could not be split.
std::vector<std::string> pagination(front::Context& ctx);
void createhtml(front::Context& ctx, const std::string& page_text, long page_count,
                long page_number);

// One page of the article: `templ` filled in. `ext` is the page extension.
// Returns what was built so far after a failure.
std::string crht(front::Context& ctx, const std::string& templ, const std::string& page_text,
                 long page_count, long page_number, const std::string& file_name,
                 const std::vector<std::string>& chain, const std::string& ext);

// The values an article page shows, from a `News` row that has the columns
// Title, sTitle, Keyword, Source, Author, Editer, InputDate, FileName, DatePath,
// Content, and NewsID and RowVersion when the row has them.
front::Context::Article article_of_row(const store::Cursor& row);

struct StoredArticle {
  std::string body, ext, folder_path, file_name, date_path, templet;
  std::vector<std::string> chain;
  bool templet_normalised = false;  // `templet` is in canonical form already
  std::string news_id;              // its row (see `write_article_file`); "" when not known
  std::string row_version = "";     // the row's version the article is from; "" when not known
};
void repagination(front::Context& ctx, const StoredArticle& article);
// The same, reusing what earlier articles' pages looked up.
void repagination(PageValues& values, const StoredArticle& article);
void recreatehtml(front::Context& ctx, const std::string& page_text, long page_count,
                  long page_number, const StoredArticle& article);

// Numbers the category sub-pages of the articles whose chain is `category`,
// `page_size` per page, in the order they were added. A `page_size` of 0 is
// reported as a failure after the first article got page 1.
void reupdatepageno(front::Context& ctx, const std::string& category, long page_size);

}  // namespace orvo::pages
