#include "store/newsroom_list.h"

#include "store/like_pattern.h"

namespace orvo::store::newsroom_list {

namespace {

// The parts of one arm of the union, "... WHERE " + sql.
struct Arm {
  std::string sql;
  Params params;
};

bool wants_articles(Shown shown) {
  return shown == Shown::kAll || shown == Shown::kPublished || shown == Shown::kWithdrawn;
}

bool wants_drafts(Shown shown) {
  return shown == Shown::kAll || shown == Shown::kDraft || shown == Shown::kReview ||
         shown == Shown::kScheduled;
}

// PostgreSQL merges the two arms' index orders only when their columns have
// the same types and collations; an empty text there is typed like the
// columns beside it.
std::string empty_text(const Dialect& dialect) {
  return dialect.kind() == EngineKind::kPostgres ? "(CAST('' AS TEXT) COLLATE \"C\")" : "''";
}

// Without a constant condition ("1 = 1"): PostgreSQL then no longer merges
// the arms' index orders.
Arm articles(const Query& q, const Dialect& dialect) {
  Arm arm{
      "SELECT 0 AS IsDraft, NewsID AS ItemID, CategoryID, Title, InputUser AS Writer, "
      "InputDate AS ShownAt, ChangedBy, ChangedAt, Auditing AS StateRank, PageNo, " +
          empty_text(dialect) + " AS DraftState, " + empty_text(dialect) +
          " AS PublishAt, DatePath, FileName FROM News",
      {}};
  std::vector<std::string> conditions;
  if (q.shown == Shown::kPublished) conditions.emplace_back("Auditing <> 0");
  if (q.shown == Shown::kWithdrawn) conditions.emplace_back("(Auditing = 0 OR Auditing IS NULL)");
  const std::string like(dialect.like());
  for (const std::string& word : q.words) {
    conditions.push_back("(Title " + like + " ? ESCAPE '\\' OR Keyword " + like +
                         " ? ESCAPE '\\')");
    arm.params.push_back(like_containing(word));
    arm.params.push_back(like_containing(word));
  }
  for (size_t i = 0; i < conditions.size(); ++i)
    arm.sql += (i ? " AND " : " WHERE ") + conditions[i];
  return arm;
}

// A draft's rank follows the articles' Auditing (-1 published, 0 withdrawn),
// so that sorting by state groups drafts, submitted and scheduled ones first.
Arm drafts(const Query& q, const Dialect& dialect) {
  Arm arm{
      "SELECT 1 AS IsDraft, -DraftID AS ItemID, CategoryID, Title, Author AS Writer, "
      "ChangedAt AS ShownAt, ChangedBy, ChangedAt, CAST(CASE State WHEN 'draft' THEN -4 "
      "WHEN 'review' THEN -3 ELSE -2 END AS BIGINT) AS StateRank, CAST(0 AS BIGINT) AS "
      "PageNo, State AS DraftState, PublishAt, " +
          empty_text(dialect) + " AS DatePath, " + empty_text(dialect) +
          " AS FileName FROM NewsDrafts WHERE ",
      {}};
  switch (q.shown) {
    case Shown::kDraft:
      arm.sql += "State = 'draft'";
      break;
    case Shown::kReview:
      arm.sql += "State = 'review'";
      break;
    case Shown::kScheduled:
      arm.sql += "State = 'scheduled'";
      break;
    default:
      arm.sql += "State <> 'published'";
  }
  const std::string like(dialect.like());
  for (const std::string& word : q.words) {
    arm.sql += " AND Title " + like + " ? ESCAPE '\\'";
    arm.params.push_back(like_containing(word));
  }
  return arm;
}

std::vector<const char*> terms_of(Column sort) {
  switch (sort) {
    case Column::kTitle:
      return {"Title", "ItemID"};
    case Column::kCategory:
      return {"CategoryID", "PageNo", "ItemID"};
    case Column::kState:
      return {"StateRank", "ShownAt", "ItemID"};
    case Column::kAuthor:
      return {"Writer", "ItemID"};
    case Column::kChangedBy:
      return {"ChangedBy", "ItemID"};
    case Column::kDate:
      break;
  }
  return {"ShownAt", "ItemID"};
}

// Every term in one direction: the index is walked one way.
std::string order_of(const Query& q) {
  std::string order;
  for (const char* term : terms_of(q.sort))
    order += (order.empty() ? "" : ", ") + std::string(term) + (q.descending ? " DESC" : " ASC");
  return order;
}

}  // namespace

Cursor page(Database& db, const Query& query, const Value& limit, const Value& offset,
            std::source_location where) {
  std::string sql;
  Params params;
  const auto add = [&](Arm arm) {
    sql += (sql.empty() ? "" : " UNION ALL ") + arm.sql;
    for (Value& p : arm.params) params.push_back(std::move(p));
  };
  if (wants_articles(query.shown)) add(articles(query, db.dialect()));
  if (wants_drafts(query.shown)) add(drafts(query, db.dialect()));
  sql += " ORDER BY " + order_of(query) + " LIMIT ? OFFSET ?";
  params.push_back(limit);
  params.push_back(offset);
  // The best plan turns on the offset: planned for each page.
  return db.query(sql, params, Planning::kEachRun, where);
}

}  // namespace orvo::store::newsroom_list
