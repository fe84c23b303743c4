// The decorations of article pages that need lookups of their own: related
// articles, the navigation bars, the keyword link, the source link and the
// site's link names. Each takes the context, or the `PageValues` of the pages
// being written to reuse what earlier pages looked up.
#pragma once

#include <string>
#include <vector>

#include "pages/page_values.h"
#include "publish/desk.h"

namespace orvo::pages {

// The "[qx:correlation ...]item[/qx:correlation]" block of a page and the
// list that replaces it: approved articles whose title or keywords contain
// every keyword of the current article, newest first.
struct RelatedArticles {
  std::string block;  // "" when the page has none
  std::string list;
};
RelatedArticles related_articles(publish::Desk& desk, const std::string& working_text,
                                 const std::string& title, const std::string& keywords);
RelatedArticles related_articles(PageValues& values, const std::string& working_text,
                                 const std::string& title, const std::string& keywords);

// "Home > News > Sports > " for an article page, then the "content" text.
std::string article_navigation(publish::Desk& desk, const std::vector<std::string>& chain);
std::string article_navigation(PageValues& values, const std::vector<std::string>& chain);

// The link to the keyword search page for the article's keywords.
std::string keyword_link(publish::Desk& desk, const std::string& keywords);

// The source, linked to its site when `SourceManage` knows an address; "" after a failure.
std::string newssource(publish::Desk& desk, const std::string& source);
std::string newssource(PageValues& values, const std::string& source);

// The text with every `UrlManage` name turned into a link; "" after a failure.
std::string urlname(publish::Desk& desk, const std::string& text);
std::string urlname(PageValues& values, const std::string& text);

// The navigation bar of a category index page; what was built so far after a failure.
std::string crnavigation(publish::Desk& desk, const std::string& chain);

}  // namespace orvo::pages
