// The rows of `News` (the articles) as the pages, the news operations and the
// regeneration run read and change them.
//
// `id` is a NewsID, `chain` a stored CategoryID ("2,3"). A query returns its
// rows as they come, positioned on the first (at the end when there are
// none); the caller names the columns it reads. A change returns how many
// rows it changed. `where` is the caller's place, so that a failure names it.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store::articles {

using Where = std::source_location;

// --- one article by its ID
// CategoryID, DatePath, FileName, RowVersion: where its pages lie.
Cursor place(Database& db, const Value& id, Where where = Where::current());
// CategoryID, PageNo, Auditing, Title, Keyword, SpecialtyNewsID: what decides
// which pages show it.
Cursor shown_as(Database& db, const Value& id, Where where = Where::current());
// FileName, DatePath, CategoryID
Cursor file_place(Database& db, const Value& id, Where where = Where::current());
// InputUser, CategoryID, DatePath, FileName: whose it is and where it lies.
Cursor owner_place(Database& db, const Value& id, Where where = Where::current());
// FileName, DatePath, CategoryID, PageNo, SpecialtyNewsID, InputUser: what a
// list action on it needs.
Cursor selected(Database& db, const Value& id, Where where = Where::current());
// Title, sTitle, Keyword, Source, Author, Editer, InputDate, FileName,
// DatePath, RowVersion, PicPath, ChangedAt, Content: what its pages are written from.
Cursor stored(Database& db, const Value& id, Where where = Where::current());
// kJobColumns: an article as a regeneration job.
Cursor job(Database& db, const Value& id, Where where = Where::current());
// RowVersion
Cursor row_version(Database& db, const Value& id, Where where = Where::current());
// RowVersion, inside a write transaction, holding the row until it ends: a
// change that checks the version it was made on writes before any other.
Cursor locked_row_version(Database& db, const Value& id, Where where = Where::current());

// The columns of an article that its pages and review page show, and the
// version of the row they are read from: a regeneration job, in this order.
inline constexpr const char* kJobColumns =
    "NewsID, Title, sTitle, Keyword, Source, Author, Editer, InputDate, FileName, DatePath, "
    "RowVersion, PicPath, ChangedAt, Content";

// --- an article found by its names
// NewsID: max(NewsID) of the file name and title.
Cursor newest_id_by_name(Database& db, const Value& file_name, const Value& title,
                         Where where = Where::current());
// NewsID: the newest of the title and file name.
Cursor newest_id_by_title(Database& db, const Value& title, const Value& file_name,
                          Where where = Where::current());
// Whether the name is held in the category: one row or none.
Cursor name_held(Database& db, const Value& chain, const Value& date_path, const Value& file_name,
                 Where where = Where::current());

// --- a category's page numbers
// PageNo: the highest, read from the end of the chain's stretch of the index.
Cursor last_page(Database& db, const Value& chain, Where where = Where::current());
// count(*) of the chain's articles on the page.
Cursor count_on_page(Database& db, const Value& chain, const Value& page,
                     Where where = Where::current());
// NewsID, PageNo of the chain's articles, by ID.
Cursor page_numbers(Database& db, const Value& chain, Where where = Where::current());

// --- lists
// NewsID, Title, CategoryID, InputDate, FileName, DatePath, Content of the
// newest `limit` listed articles: of the site, or of a chain and its
// sub-chains (whose IDs begin with the chain and ",").
Cursor newest_listed(Database& db, const Value& limit, Where where = Where::current());
Cursor newest_listed_in(Database& db, const std::string& chain, const Value& limit,
                        Where where = Where::current());
// CategoryID, DatePath, FileName of the newest `limit` listed articles.
Cursor newest_listed_places(Database& db, const Value& limit, Where where = Where::current());
// FileName, Title, DatePath, InputDate, CategoryID, sTitle of the newest
// `limit` listed articles whose title or keywords hold each of `keywords`.
Cursor related(Database& db, const std::vector<std::string>& keywords, long limit,
               Where where = Where::current());

// A regeneration period: InputDate from `first` to `last`, general dates.
struct Period {
  std::string first, last;
};
// count(*) of the chain's articles in the period (all when none).
Cursor count_in(Database& db, const Value& chain, const std::optional<Period>& period,
                Where where = Where::current());
// NewsID, or kJobColumns, of the chain's articles in the period, in the order
// of the category's page index.
Cursor ids_in(Database& db, const Value& chain, const std::optional<Period>& period,
              Where where = Where::current());
Cursor jobs_in(Database& db, const Value& chain, const std::optional<Period>& period,
               Where where = Where::current());

// --- changes
// No rows, to add a new article to (no row has the key 0).
WritableResult writable_new(Database& db, Where where = Where::current());
// The article's row, for writing.
WritableResult writable(Database& db, const Value& id, Where where = Where::current());
int set_page_number(Database& db, const Value& id, const Value& page,
                    Where where = Where::current());
int set_content(Database& db, const Value& id, const Value& content,
                Where where = Where::current());
int set_auditing(Database& db, const Value& id, const Value& auditing,
                 Where where = Where::current());
// Re-files the article under another chain, page and names.
int refile(Database& db, const Value& id, const Value& page, const Value& chain,
           const Value& date_path, const Value& file_name, Where where = Where::current());
int remove(Database& db, const Value& id, Where where = Where::current());
// Names who changed the article last and when (a general date).
int mark_changed(Database& db, const Value& id, const Value& user, const Value& at,
                 Where where = Where::current());

// --- the administration page's article list and forms
// Every column of the article.
Cursor whole_row(Database& db, const Value& id, Where where = Where::current());
// max(NewsID) of every article: the one row, NULL when there are none.
Cursor newest_id(Database& db, Where where = Where::current());
// max(NewsID) of the user's articles with the title above `after`.
Cursor newest_id_since(Database& db, const Value& after, const Value& user, const Value& title,
                       Where where = Where::current());
// NewsID, CategoryID, Title, InputDate, Auditing of the newest `limit`.
Cursor newest(Database& db, const Value& limit, Where where = Where::current());

// What the article list selects: each set part narrows it. `words` must each
// occur in the title or the keywords, `author` in the author's name, without
// regard to ASCII case; `from` and `to` are stored dates, both ends included.
struct ListFilter {
  enum class State { kAll, kApproved, kPending };
  std::string chain;  // "" for every category
  bool with_subcategories = false;
  State state = State::kAll;
  std::vector<std::string> words;
  std::string author;
  std::optional<std::string> from, to;
};
// count(*) of the articles the filter selects.
Cursor count_filtered(Database& db, const ListFilter& filter, Where where = Where::current());
// NewsID, CategoryID, Title, InputDate, Author, Auditing, PageNo, Click,
// DatePath, FileName and Reviews (how many it has) of `limit` of the
// articles the filter selects, newest first, after skipping `offset`.
Cursor filtered(Database& db, const ListFilter& filter, const Value& limit, const Value& offset,
                Where where = Where::current());

// COUNT(*) AS n of the chain's own articles.
Cursor count_in_chain(Database& db, const Value& chain, Where where = Where::current());

}  // namespace orvo::store::articles

namespace orvo::store::articles {

// CategoryID, FileName, DatePath, Title: what its review pages need.
Cursor review_place(Database& db, const Value& id, Where where = Where::current());
// Title
Cursor title(Database& db, const Value& id, Where where = Where::current());

}  // namespace orvo::store::articles
