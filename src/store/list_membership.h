// Which stored lists an article is on: the lists that pages recorded
// (store/page_deps.h) are kept as text, and a change asks of each list that
// could take its article whether the article now sorts onto it.
//
// A list's text is its Selection (store/article_lists.h) or a related list's
// words, with every value escaped, so that one list always makes one text.
// Its cut-off ("shown") is the sort key of the last row listed, "VALUE|ID",
// or "" for a list that was not full and so takes any row it selects.
//
// A Selection's text has two parts: a head of the chain, whether it takes
// sub-chains, and the sub-page ("c=CHAIN;w=0|1;p=PAGE", "c=*" for every
// chain), and a body of the rest. Stored as the kind "list@HEAD", the lists
// that could take a row of one chain are found by a few equal kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/article_lists.h"
#include "store/database.h"

namespace orvo::store::list_membership {

struct ListText {
  std::string head;
  std::string body;
};
ListText text(const article_lists::Selection& selection);
// None for a text that `text` did not make.
std::optional<article_lists::Selection> parse(std::string_view head, std::string_view body);
// The head of the lists of `chain` ("*": of every chain), of `page` (0: any).
std::string head_of(const std::string& chain, bool with_sub, long page);

// The texts of a related list of `words` (all must be in the title or the
// keywords of a row) and back.
std::string related_text(const std::vector<std::string>& words);
std::vector<std::string> related_words(std::string_view text);

// The sort key of a listed row, as a list of that order records it.
std::string cutoff(const std::string& order_value, const std::string& news_id);

struct Stored {
  std::optional<article_lists::Selection> selection;  // none: a related list
  std::vector<std::string> related;                   // its words
  std::string shown;                                  // its cut-off, "" when not full
};

// For each of `lists`, whether the article `news_id` is on it now: it is
// approved, the list selects it and it sorts at or before the cut-off.
// One statement for all of them.
std::vector<bool> on_lists(Database& db, std::int64_t news_id, const std::vector<Stored>& lists);

}  // namespace orvo::store::list_membership
