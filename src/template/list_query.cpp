/*
 * Translates what a loop block and its page say into the selection from which the article
 * statement is made. `list_selection` picks the category chain and the topic by precedence, reads
 * kinds, keywords and dates, and sets the order and limit; `build_list_query` has the store turn
 * the result into a statement for the database's dialect. A block that names its own category
 * costs a database read for the parent chain.
 */
#include "template/list_query.h"

#include <optional>

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "store/article_lists.h"
#include "store/categories.h"

namespace orvo::tmpl {

namespace {

using store::Value;

using ChainFilter = store::article_lists::Chain;

// The full chain of one category, "" when it has no row.
std::string full_chain(store::Database& db, const std::string& id, std::source_location where) {
  store::Cursor c = store::categories::parent(db, id, where);
  if (c.eof()) return "";
  const std::string parent = c.field("CategoryParent", where).text();
  // A parent of "0" marks a top category, whose chain is its ID alone. Category 12 with the parent
  // "3,7" gives "3,7,12".
  return parent == "0" ? id : parent + "," + id;
}

// The chain a list is limited to, or none when the page is -1 and neither an override nor a block
// category is given. A block's own category goes ahead of the override's chain; the override then
// only has `with_sub` taken as it stands, where a category page would set the flag for that block.
std::optional<ChainFilter> chain_filter(publish::Desk& desk, const ListSpec& spec, bool with_sub,
                                        std::source_location loc) {
  const bool block = !spec.block_category.empty();
  if (!spec.override_chain.empty())
    return ChainFilter{
        block ? full_chain(desk.db(loc), spec.block_category, loc) : spec.override_chain, with_sub};
  if (block)
    return ChainFilter{full_chain(desk.db(loc), spec.block_category, loc),
                       spec.page == -1 ? with_sub : true};
  if (spec.page == 0) return ChainFilter{spec.current_chain, with_sub};
  // Numbered sub-pages drop the flag even when the block asks for it with "udlnews".
  if (spec.page != -1) return ChainFilter{spec.current_chain, false};
  return std::nullopt;
}

std::string topic_of(const publish::Desk& desk, const ListSpec& spec) {
  // A topic's own page lists that topic: a Modify names the article's new
  // topic while the old topic's page is rewritten.
  if (spec.own_topic) return spec.topic;
  // The topic named by the work goes ahead of the one a rewrite is at, and the page's own
  // identifier comes last. With topic "2", listed topic "41" and no named topic, the lists show
  // 41.
  if (!desk.named_topic().empty()) return desk.named_topic();
  if (!spec.listed_topic.empty()) return spec.listed_topic;
  return spec.topic;
}

std::vector<store::article_lists::Kind> kinds_of(const publish::Desk& desk, const ListSpec& spec) {
  using Kind = store::article_lists::Kind;
  std::vector<Kind> kinds;
  // Words not matched below are skipped without an error. "hotnews" and "udlnews" are among them,
  // as `list_selection` reads those itself.
  for (const std::string& kind : text::split(text::to_lower(spec.kinds), '|')) {
    if (kind == "pic")
      kinds.push_back({Kind::kPicture, ""});
    else if (kind == "depict")
      kinds.push_back({Kind::kDepicted, ""});
    else if (kind == "aunews")
      kinds.push_back({Kind::kRecommended, ""});
    else if (kind == "index")
      kinds.push_back({Kind::kSiteRate, ""});
    else if (kind == "cindex")
      kinds.push_back({Kind::kCategoryRate, ""});
    else if (kind == "scindex")
      kinds.push_back({Kind::kSubCategoryRate, ""});
    else if (kind == "ztnews")
      kinds.push_back({Kind::kTopic, topic_of(desk, spec)});
  }
  return kinds;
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
void add_dates(store::article_lists::Selection& selection, const ListSpec& spec,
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
    // A date at midnight adds no hour, minute or second condition, so it selects its whole day.
    for (const auto& p : parts)
      if (p.value > 0) selection.date_parts.push_back({p.part, p.value});
    return;
  }
  selection.from = general_date(date_item(items[0], loc).time);
  // Each later item adds an upper bound of its own. An end of 31 May without a time runs through
  // 23:59:59; left at midnight, it would cut off nearly all of that day.
  for (size_t i = 1; i < items.size(); ++i) {
    DateText to = date_item(items[i], loc);
    if (!to.has_time) to.time.hour = 23, to.time.minute = 59, to.time.second = 59;
    selection.until.push_back(general_date(to.time));
  }
}

}  // namespace

store::article_lists::Selection list_selection(publish::Desk& desk, const ListSpec& spec,
                                               std::source_location loc) {
  const std::string kinds = text::to_lower(spec.kinds);
  const bool with_sub = [&] {
    for (const std::string& kind : text::split(kinds, '|'))
      if (kind == "udlnews") return true;
    return false;
  }();
  store::article_lists::Selection selection;
  selection.chain = chain_filter(desk, spec, with_sub, loc);
  selection.page = spec.page;
  selection.kinds = kinds_of(desk, spec);
  if (!spec.keywords.empty()) selection.keywords = text::split(spec.keywords, '|');
  add_dates(selection, spec, loc);
  // This is a substring test, whereas "udlnews" has to be a whole item between bars.
  selection.by_clicks = kinds.find("hotnews") != std::string::npos;
  selection.limit = spec.limit;
  return selection;
}

ListQuery build_list_query(publish::Desk& desk, const ListSpec& spec, std::source_location loc) {
  return store::article_lists::list(desk.db().dialect(), list_selection(desk, spec, loc));
}

}  // namespace orvo::tmpl
