#include "template/list_query.h"

#include <optional>

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "store/categories.h"

namespace orvo::tmpl {

namespace {

using store::Value;

class Conditions {
 public:
  void add(std::string sql, store::Params params = {}) {
    sql_ += " AND " + sql;
    for (Value& p : params) params_.push_back(std::move(p));
  }
  const std::string& sql() const { return sql_; }
  store::Params& params() { return params_; }

 private:
  std::string sql_;
  store::Params params_;
};

// Which category chain a list shows: its own articles, or also those of its
// sub-categories (chains that begin with it and a ",").
struct ChainFilter {
  std::string chain;
  bool with_sub = false;
};

// The full chain of one category, "" when it has no row.
std::string full_chain(store::Database& db, const std::string& id, std::source_location where) {
  store::Cursor c = store::categories::parent(db, id, where);
  if (c.eof()) return "";
  const std::string parent = c.field("CategoryParent", where).text();
  return parent == "0" ? id : parent + "," + id;
}

std::optional<ChainFilter> chain_filter(front::Context& ctx, const ListSpec& spec, bool with_sub,
                                        std::source_location loc) {
  const bool block = !spec.block_category.empty();
  if (!spec.override_chain.empty())
    return ChainFilter{
        block ? full_chain(ctx.db(loc), spec.block_category, loc) : spec.override_chain, with_sub};
  if (block)
    return ChainFilter{full_chain(ctx.db(loc), spec.block_category, loc),
                       spec.page == -1 ? with_sub : true};
  if (spec.page == 0) return ChainFilter{spec.current_chain, with_sub};
  if (spec.page != -1) return ChainFilter{spec.current_chain, false};
  return std::nullopt;
}

std::string topic_of(front::Context& ctx, const ListSpec& spec, std::source_location loc) {
  // A topic's own page lists that topic: a Modify names the article's new
  // topic in the request while the old topic's page is rewritten.
  if (spec.own_topic) return spec.topic;
  const host::Request& request = ctx.request(loc);
  if (std::string id = request.value("SpecialtyNewsID"); !id.empty()) return id;
  if (request.value("result") == "Specialty" && request.value("action") == "rewrite") {
    const auto position = text::parse_integer(spec.topic_position);
    if (!position)
      throw Failure(failure_number::kTypeMismatch,
                    "Type mismatch: topic position '" + spec.topic_position + "'", loc);
    return request.item("delid", static_cast<int>(*position), loc);
  }
  return spec.topic;
}

void add_kinds(front::Context& ctx, Conditions& where, const ListSpec& spec,
               std::source_location loc) {
  for (const std::string& kind : text::split(text::to_lower(spec.kinds), '|')) {
    if (kind == "pic")
      where.add("PicPath IS NOT NULL");
    else if (kind == "depict")
      where.add("PicDepict IS NOT NULL");
    else if (kind == "aunews")
      where.add("Recommend = -1");
    else if (kind == "index")
      where.add(ctx.db().dialect().position("NewsRate", "'1'") + " > 0");
    else if (kind == "cindex")
      where.add(ctx.db().dialect().position("NewsRate", "'2'") + " > 0");
    else if (kind == "scindex")
      where.add(ctx.db().dialect().position("NewsRate", "'3'") + " > 0");
    else if (kind == "ztnews")
      where.add("SpecialtyNewsID = ?", {topic_of(ctx, spec, loc)});
  }
}

DateText date_item(const std::string& item, std::source_location loc) {
  const auto date = parse_date_text(item);
  if (!date)
    throw Failure(failure_number::kTypeMismatch, "Type mismatch: '" + item + "' is not a date",
                  loc);
  return *date;
}

// One date selects by its parts (a part that is 0 selects nothing); a range
// compares whole dates, a bound without a time of day covering its whole day.
void add_dates(Conditions& where, const store::Dialect& dialect, const ListSpec& spec,
               std::source_location loc) {
  if (spec.dates.empty()) return;
  const std::vector<std::string> items = text::split(text::to_lower(spec.dates), '|');
  if (items.size() == 1) {
    const LocalTime t = date_item(items[0], loc).time;
    using store::DatePart;
    const struct {
      int value;
      DatePart part;
    } parts[] = {{t.year, DatePart::kYear},     {t.month, DatePart::kMonth},
                 {t.day, DatePart::kDay},       {t.hour, DatePart::kHour},
                 {t.minute, DatePart::kMinute}, {t.second, DatePart::kSecond}};
    for (const auto& p : parts)
      if (p.value > 0) where.add(dialect.date_part(p.part, "InputDate") + " = ?", {p.value});
    return;
  }
  where.add("InputDate >= ?", {general_date(date_item(items[0], loc).time)});
  for (size_t i = 1; i < items.size(); ++i) {
    DateText to = date_item(items[i], loc);
    if (!to.has_time) to.time.hour = 23, to.time.minute = 59, to.time.second = 59;
    where.add("InputDate <= ?", {general_date(to.time)});
  }
}

}  // namespace

std::string list_columns(const store::Dialect& dialect) {
  return "FileName, Title, DatePath, InputDate, CategoryID, PicDepict, PicPath, ObjUrl, TitleNews, "
         "TitleColor, Click, " +
         dialect.position("Content", "'<IMG'") +
         " > 0 AS HasPicture, Author, Editer, sTitle, sTitleColor";
}

ListQuery build_list_query(front::Context& ctx, const ListSpec& spec, std::source_location loc) {
  const std::string kinds = text::to_lower(spec.kinds);
  const bool with_sub = [&] {
    for (const std::string& kind : text::split(kinds, '|'))
      if (kind == "udlnews") return true;
    return false;
  }();
  const std::optional<ChainFilter> chain = chain_filter(ctx, spec, with_sub, loc);
  const bool per_chain = chain && chain->with_sub && spec.limit >= 0;
  Conditions where;
  if (per_chain)
    where.add("CategoryID = chains.id");
  else if (chain && chain->with_sub)  // "c," to "c-": "-" follows ","
    where.add("(CategoryID = ? OR (CategoryID >= ? AND CategoryID < ?))",
              {chain->chain, chain->chain + ",", chain->chain + "-"});
  else if (chain)
    where.add("CategoryID = ?", {chain->chain});
  if (spec.page > 0) where.add("PageNo = ?", {spec.page});
  add_kinds(ctx, where, spec, loc);
  if (!spec.keywords.empty())
    for (const std::string& word : text::split(spec.keywords, '|'))
      where.add("Content " + std::string(ctx.db().dialect().like()) + " ? ESCAPE '\\'",
                {store::like_containing(word)});
  add_dates(where, ctx.db().dialect(), spec, loc);

  const bool by_clicks = kinds.find("hotnews") != std::string::npos;
  // On one sub-page the rows are few: sorting them beats walking the whole
  // category in click order, which the "+" keeps the planner from choosing.
  const std::string order = !by_clicks      ? " ORDER BY InputDate DESC, NewsID DESC"
                            : spec.page > 0 ? " ORDER BY +Click DESC, NewsID DESC"
                                            : " ORDER BY Click DESC, NewsID DESC";
  ListQuery query;
  if (per_chain) {
    // Sub-categories are listed chain by chain: the newest (or most read)
    // `limit` rows of each, from the index of that chain, then the best
    // `limit` of those. One range over several chains would have to sort all
    // their rows. The chains are found by stepping through the index from one
    // to the next, so that only chains that hold articles are visited.
    query.sql =
        "WITH RECURSIVE below(id) AS ("
        "SELECT (SELECT CategoryID FROM News WHERE CategoryID >= ? AND CategoryID < ? "
        "ORDER BY CategoryID LIMIT 1) "
        "UNION ALL SELECT (SELECT CategoryID FROM News WHERE CategoryID > below.id AND "
        "CategoryID < ? ORDER BY CategoryID LIMIT 1) FROM below WHERE below.id IS NOT NULL), "
        "chains(id) AS (SELECT ? UNION ALL SELECT id FROM below WHERE id IS NOT NULL) "
        "SELECT " +
        list_columns(ctx.db().dialect()) + " FROM " +
        ctx.db().dialect().news_per_row(
            "chains", "FROM News WHERE Auditing <> 0" + where.sql() + order + " LIMIT ?") +
        order;
    query.params = {chain->chain + ",", chain->chain + "-", chain->chain + "-", chain->chain};
    for (Value& p : where.params()) query.params.push_back(std::move(p));
    query.params.emplace_back(static_cast<std::int64_t>(spec.limit));
  } else {
    query.sql = "SELECT " + list_columns(ctx.db().dialect()) + " FROM News WHERE Auditing <> 0" +
                where.sql() + order;
    query.params = std::move(where.params());
  }
  if (spec.limit >= 0) {
    query.sql += " LIMIT ?";
    query.params.emplace_back(static_cast<std::int64_t>(spec.limit));
  }
  return query;
}

}  // namespace orvo::tmpl
