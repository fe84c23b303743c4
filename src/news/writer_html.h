// Who may store article HTML as written, and the cleaning of what everyone
// else submits: the body and the short fields that the pages show as HTML
// (title, short title, source, author, editor, keywords, picture caption),
// and the values the lists put into attributes (title colours, outside
// address, picture address).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "front/context.h"
#include "pages/article_pages.h"
#include "store/database.h"

namespace orvo::news {

struct NewsForm;

// The permission key of writers whose HTML is stored unchanged; "Admin" holds it.
inline constexpr std::string_view kUnfilteredKey = "news|unfiltered";

bool holds_unfiltered(std::string_view user_class, std::string_view permissions);

// The hosts an <iframe> of a cleaned body may load from: the site setting
// `Config.IframeHosts`; none when the setting or the row is missing.
std::vector<std::string> iframe_hosts(store::Database& db);

// Cleans the HTML fields of the prepared form (html_clean.h) unless the
// logged-in user holds the key.
void clean_writer_html(front::Context& ctx, NewsForm& form);

// The same fields of an article about to be shown (the console's preview).
void clean_article_html(pages::Article& article, const std::vector<std::string>& frame_hosts);

}  // namespace orvo::news
