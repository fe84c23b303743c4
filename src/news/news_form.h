// The article form: what the editor posted, prepared for storing and
// publishing (`getnewsform`), and the check before an article is saved.
#pragma once

#include <string_view>

#include "front/context.h"

namespace orvo::news {

// Fills `Context::news` and `Context::article` from the request and the
// request's category: normalised content, cleaned (writer_html.h) for a
// writer without the unfiltered-HTML key, category folders
// (created when missing), templates, page size and the page number a new
// article gets. Returns false after reporting a failure; ends the request
// with the failure box when the chain is not its category's real chain, when
// a folder name or extension of it is not a plain name, or when a "Modify"
// names its files with anything but plain names.
bool getnewsform(front::Context& ctx);

// The failure box of the article form ("NewsSave_News_AddWrong"); the request ends.
[[noreturn]] void refuse_form(front::Context& ctx);

// Fetches the remote images of the prepared body into the site's
// remote-image folder and points the body at the copies. It reaches out to
// other servers and writes files, so it runs only once the action's
// permission check has passed. Returns false after reporting a failure.
bool localise_images(front::Context& ctx);

// True when the form may not be saved: no title, no content for an
// ordinary article, or a date that is no date. A form that names a topic
// that is not there ends the request with the topic's failure box.
bool checknews(front::Context& ctx);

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
