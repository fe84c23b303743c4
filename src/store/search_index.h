// The full-text index of the articles that the public search page reads:
// every `News` row's title, keywords and text (markup dropped), kept in step
// with `News` by triggers and searched for parts of words in any script.
//
// All of the engines' own search SQL is here: the index table (SQLite FTS5
// with the trigram tokenizer; on PostgreSQL a table with pg_trgm's indexes,
// store/search_index_pg.h), the triggers and the query.
//
// On SQLite the triggers use only SQLite's own functions, so any SQLite
// client may write the database: they note the changed articles in
// NewsSearchPending, and the text of those is indexed here before the next
// search (or by `sync_search_index`). On PostgreSQL the triggers index the
// text at once.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace orvo::store {

// Terms shorter than this (in characters) are found without the index: its
// trigrams cannot hold them.
inline constexpr size_t kShortestIndexedTerm = 3;

// The readable text of an article body, as the index holds it (PostgreSQL's
// `plain_text` makes the same).
std::string search_text(std::string_view html);

// The index table and its triggers, where missing. A table made here is
// filled from the articles already stored, so an older database gains a
// complete index. Runs inside the caller's transaction. On PostgreSQL it
// needs the extension pg_trgm, which it makes when this user may, and throws
// a DbError saying what to run when not.
void create_search_index(Database& db,
                         std::source_location where = std::source_location::current());

// Indexes the articles noted since the last time, in a transaction of its
// own; takes no write lock when there are none (and on PostgreSQL, ever).
void sync_search_index(Database& db, std::source_location where = std::source_location::current());

struct SearchHit {
  std::int64_t news_id = 0;
  std::string title, chain, input_date, file_name, date_path;
  std::string text;  // the article's text as indexed
};
struct SearchResult {
  long total = 0;  // every approved article that matches
  std::vector<SearchHit> hits;
};

// The approved articles whose title, keywords or text contain every one of
// `terms` (letter case aside), best match first (a match in the title before
// one in the keywords, before one in the text alone), then newest; `count` of
// them from `offset` on. The terms are taken literally: nothing in them is query
// syntax. No terms find nothing. Indexes the noted articles first
// (`sync_search_index`), so it must not be called inside a transaction.
// Its statements are planned for their terms at every run (store/planning.h):
// a word that most articles hold and a rare one want different plans.
SearchResult search_articles(Database& db, const std::vector<std::string>& terms, long offset,
                             long count,
                             std::source_location where = std::source_location::current());

// Where the index and `News` disagree, found by set-based queries: articles
// without an index row, index rows without an article, and rows whose title
// or keywords differ from the article's. Articles noted for indexing are in
// step already and not named.
struct SearchDrift {
  std::vector<std::int64_t> missing, extra, stale;
};
SearchDrift search_index_drift(Database& db,
                               std::source_location where = std::source_location::current());

// Writes the index rows of the articles `ids` anew, in a transaction of its
// own; an ID without an article loses its row.
void reindex_articles(Database& db, const std::vector<std::int64_t>& ids,
                      std::source_location where = std::source_location::current());

}  // namespace orvo::store
