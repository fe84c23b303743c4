// Article pages: an article body split into pages, each written from the
// category's article template with its page bar, related articles,
// navigation bar, review form and counter scripts.
//
// The publishing path (`pagination`, `createhtml`) writes an article just
// submitted; the regeneration path (`repagination`, `recreatehtml`) a stored
// one. Both take the article as a value.
#pragma once

#include <string>
#include <vector>

#include "pages/page_values.h"
#include "publish/desk.h"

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

// The article whose pages are written: what they show and where they go.
struct Article {
  std::string title, short_title, keywords, source, author, editor;
  std::string date;        // the article's date as text
  std::string changed_at;  // its last change as text; "" when not known
  std::string pic_path;    // its picture (`PicPath`); "" when none
  std::string file_name, date_path;
  std::string news_id;             // its `NewsID` once stored; "" when not known
  std::string row_version;         // the `RowVersion` its values are from; "" when not known
  std::vector<std::string> chain;  // category IDs, root first
  std::string folder_path;         // each category's folder and "/", root first
  std::string templet;             // the leaf category's article template
  std::string body;
};

// Writes the pages of an article just submitted, `ext` the page extension
// of its category; `no_paging` keeps the body on one page. Returns the file
// names of the pages, in page order, each written or its failure reported;
// none when the body could not be split.
std::vector<std::string> pagination(publish::Desk& desk, const Article& article,
                                    const std::string& ext, bool no_paging);
void createhtml(publish::Desk& desk, const Article& article, const std::string& ext,
                const std::string& page_text, long page_count, long page_number);

// One page of the article: `templ` filled in. `ext` is the page extension.
// Returns what was built so far after a failure.
std::string crht(publish::Desk& desk, const Article& article, const std::string& templ,
                 const std::string& page_text, long page_count, long page_number,
                 const std::string& ext);

// The values an article page shows, from a `News` row that has the columns
// Title, sTitle, Keyword, Source, Author, Editer, InputDate, FileName, DatePath,
// Content, and NewsID, RowVersion, PicPath and ChangedAt when the row has them.
Article article_of_row(const store::Cursor& row);

struct StoredArticle {
  Article article;  // its `news_id` and `row_version` guard the files (`write_article_file`)
  std::string ext;
  bool templet_normalised = false;  // the article's `templet` is in canonical form already
};
// The file of page `n` of an article, in its date folder: "093005.htm",
// then "093005-2.htm", ...
std::string article_page_file_name(const std::string& file_name, long n, const std::string& ext);
// A stored article's body cut into its pages, as `repagination` cuts it
// (throws as `split_pages` does).
std::vector<std::string> stored_pages(PageValues& values, const Article& a);

void repagination(publish::Desk& desk, const StoredArticle& stored);
// The same, reusing what earlier articles' pages looked up.
void repagination(PageValues& values, const StoredArticle& stored);
void recreatehtml(publish::Desk& desk, const std::string& page_text, long page_count,
                  long page_number, const StoredArticle& stored);

// Numbers the category sub-pages of the articles whose chain is `category`,
// `page_size` per page, in the order they were added. A `page_size` of 0 is
// reported as a failure after the first article got page 1.
void reupdatepageno(publish::Desk& desk, const std::string& category, long page_size);

}  // namespace orvo::pages
