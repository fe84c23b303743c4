// The look of the search page: a template the site keeps in
// `Config.SearchTemplet` (the built-in one below when that is empty), in the
// site's tag style, tags matched in any letter case:
//
//   [qx:keyword]      the search as typed        [qx:searchcount]  how many articles match
//   [qx:message]      what the search found, or why nothing was looked for
//   [qx:pagelinks]    links to the pages of results
//   [qx:loop] ... [/qx:loop]  one item per article of this page, with
//     [qx:title] (the words found marked), [qx:newspath], [qx:snippet],
//     [qx:categoryname], [qx:categorypath] (its index page), and
//     [qx:year] [qx:month] [qx:day] [qx:hour] [qx:minute] [qx:second], and
//     [qx:datetime], the date and time zero-padded ("2027-01-03 14:05").
//
// Every value is escaped for HTML before it goes in, and a value is never
// read for tags itself.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "reader/texts.h"

namespace orvo::reader {

// The built-in look of a site without a search template, in the words of `texts`
// (templates/search_templet.mustache).
std::string default_search_templet(const Texts& texts);

// Tag name (lower case, without "[qx:" and "]") to the HTML that replaces it.
using TagValues = std::map<std::string, std::string, std::less<>>;

// `templ` with its tags filled in one pass: the page's tags from `page`, the
// loop block repeated once for each of `items`. Unknown tags stay as they are.
std::string fill_search_templet(std::string_view templ, const TagValues& page,
                                const std::vector<TagValues>& items);

}  // namespace orvo::reader
