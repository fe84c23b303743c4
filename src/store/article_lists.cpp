#include "store/article_lists.h"

#include <cstdint>

#include "store/like_pattern.h"

namespace orvo::store::article_lists {

namespace {

class Conditions {
 public:
  void add(std::string sql, Params params = {}) {
    sql_ += " AND " + sql;
    for (Value& p : params) params_.push_back(std::move(p));
  }
  const std::string& sql() const { return sql_; }
  Params& params() { return params_; }

 private:
  std::string sql_;
  Params params_;
};

void add_kind(Conditions& where, const Dialect& dialect, const Kind& kind) {
  switch (kind.tag) {
    case Kind::kPicture:
      return where.add("PicPath IS NOT NULL");
    case Kind::kDepicted:
      return where.add("PicDepict IS NOT NULL");
    case Kind::kRecommended:
      return where.add("Recommend = -1");
    case Kind::kSiteRate:
      return where.add(dialect.position("NewsRate", "'1'") + " > 0");
    case Kind::kCategoryRate:
      return where.add(dialect.position("NewsRate", "'2'") + " > 0");
    case Kind::kSubCategoryRate:
      return where.add(dialect.position("NewsRate", "'3'") + " > 0");
    case Kind::kTopic:
      return where.add("SpecialtyNewsID = ?", {kind.topic});
  }
}

}  // namespace

std::string list_columns(const Dialect& dialect) {
  return "FileName, Title, DatePath, InputDate, CategoryID, PicDepict, PicPath, ObjUrl, TitleNews, "
         "TitleColor, Click, " +
         dialect.position("Content", "'<IMG'") +
         " > 0 AS HasPicture, Author, Editer, sTitle, sTitleColor, NewsID";
}

namespace {

// What a row must be to be on the list, but for approval; the chain is
// left to the caller when `per_chain`.
Conditions conditions_of(const Dialect& dialect, const Selection& s, bool per_chain) {
  const std::optional<Chain>& chain = s.chain;
  Conditions where;
  if (per_chain)
    where.add("CategoryID = chains.id");
  else if (chain && chain->with_sub)  // "c," to "c-": "-" follows ","
    where.add("(CategoryID = ? OR (CategoryID >= ? AND CategoryID < ?))",
              {chain->chain, chain->chain + ",", chain->chain + "-"});
  else if (chain)
    where.add("CategoryID = ?", {chain->chain});
  if (s.page > 0) where.add("PageNo = ?", {s.page});
  for (const Kind& kind : s.kinds) add_kind(where, dialect, kind);
  for (const std::string& word : s.keywords)
    where.add("Content " + std::string(dialect.like()) + " ? ESCAPE '\\'", {like_containing(word)});
  for (const DatePartValue& p : s.date_parts)
    where.add(dialect.date_part(p.part, "InputDate") + " = ?", {p.value});
  if (s.from) where.add("InputDate >= ?", {*s.from});
  for (const std::string& bound : s.until) where.add("InputDate <= ?", {bound});
  return where;
}

}  // namespace

Statement condition(const Dialect& dialect, const Selection& selection) {
  Conditions where = conditions_of(dialect, selection, false);
  return {"Auditing <> 0" + where.sql(), std::move(where.params())};
}

Statement list(const Dialect& dialect, const Selection& s) {
  const std::optional<Chain>& chain = s.chain;
  const bool per_chain = chain && chain->with_sub && s.limit >= 0;
  Conditions where = conditions_of(dialect, s, per_chain);

  // On one sub-page the rows are few: sorting them beats walking the whole
  // category in click order, which the "+" keeps the planner from choosing.
  const std::string order = !s.by_clicks ? " ORDER BY InputDate DESC, NewsID DESC"
                            : s.page > 0 ? " ORDER BY +Click DESC, NewsID DESC"
                                         : " ORDER BY Click DESC, NewsID DESC";
  Statement statement;
  if (per_chain) {
    // Sub-categories are listed chain by chain: the newest (or most read)
    // `limit` rows of each, from the index of that chain, then the best
    // `limit` of those. One range over several chains would have to sort all
    // their rows. The chains are found by stepping through the index from one
    // to the next, so that only chains that hold articles are visited.
    statement.sql =
        "WITH RECURSIVE below(id) AS ("
        "SELECT (SELECT CategoryID FROM News WHERE CategoryID >= ? AND CategoryID < ? "
        "ORDER BY CategoryID LIMIT 1) "
        "UNION ALL SELECT (SELECT CategoryID FROM News WHERE CategoryID > below.id AND "
        "CategoryID < ? ORDER BY CategoryID LIMIT 1) FROM below WHERE below.id IS NOT NULL), "
        "chains(id) AS (SELECT ? UNION ALL SELECT id FROM below WHERE id IS NOT NULL) "
        "SELECT " +
        list_columns(dialect) + " FROM " +
        dialect.news_per_row("chains",
                             "FROM News WHERE Auditing <> 0" + where.sql() + order + " LIMIT ?") +
        order;
    statement.params = {chain->chain + ",", chain->chain + "-", chain->chain + "-", chain->chain};
    for (Value& p : where.params()) statement.params.push_back(std::move(p));
    statement.params.emplace_back(static_cast<std::int64_t>(s.limit));
  } else {
    statement.sql =
        "SELECT " + list_columns(dialect) + " FROM News WHERE Auditing <> 0" + where.sql() + order;
    statement.params = std::move(where.params());
  }
  if (s.limit >= 0) {
    statement.sql += " LIMIT ?";
    statement.params.emplace_back(static_cast<std::int64_t>(s.limit));
  }
  return statement;
}

}  // namespace orvo::store::article_lists
