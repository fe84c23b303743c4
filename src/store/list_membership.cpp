/*
 * Writes an article list's selection as text and reads it back, and tells which of many stored
 * lists an article is on. The text has two halves: the head holds the chain and the page, the body
 * holds the remaining conditions. The writers (head_of, text) and the readers (read_head,
 * read_body) must agree on field names and order, since the readers check both by position.
 * on_lists hands the stored lists in batches to judge, which asks the database about all lists of
 * a batch in one statement, using each list's cutoff to see whether the article still fits.
 */
#include "store/list_membership.h"

#include <cstring>

#include "base/text.h"
#include "store/like_pattern.h"

namespace orvo::store::list_membership {

namespace {

using article_lists::Kind;
using article_lists::Selection;

// The characters that separate the parts of a text stand for themselves
// only escaped.
std::string escaped(std::string_view value) {
  std::string out;
  // "%" is escaped too, or a value that already holds "%3B" would read back as ";". So "a|b%"
  // becomes "a%7Cb%25".
  for (const char c : value) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case ';':
        out += "%3B";
        break;
      case '=':
        out += "%3D";
        break;
      case '|':
        out += "%7C";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Takes only the four codes that `escaped` writes, in upper case; "%3b" or any other code makes
// the whole text unreadable.
std::optional<std::string> unescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // Two characters must follow the "%": in "a%2" it stands at 1, and 1 + 2 reaches the size 3,
    // so the text is refused.
    if (i + 2 >= value.size()) return std::nullopt;
    const std::string_view code = value.substr(i + 1, 2);
    if (code == "25")
      out += '%';
    else if (code == "3B")
      out += ';';
    else if (code == "3D")
      out += '=';
    else if (code == "7C")
      out += '|';
    else
      return std::nullopt;
    i += 2;
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "|" : "") + escaped(items[i]);
  return out;
}

std::optional<std::vector<std::string>> items_of(std::string_view text) {
  std::vector<std::string> items;
  // Empty text is no items, not one empty item.
  if (text.empty()) return items;
  for (const std::string& item : text::split(std::string(text), '|')) {
    std::optional<std::string> plain = unescaped(item);
    if (!plain) return std::nullopt;
    items.push_back(std::move(*plain));
  }
  return items;
}

// Indexed by Kind::Tag, so the order must follow that enum. The names are part of the written
// text: changing one makes lists stored with the old name unreadable.
constexpr const char* kKindNames[] = {"pic",    "depict",  "aunews", "index",
                                      "cindex", "scindex", "topic:"};

std::string kind_text(const Kind& kind) {
  return kind.tag == Kind::kTopic ? std::string("topic:") + kind.topic : kKindNames[kind.tag];
}

std::optional<Kind> kind_of(const std::string& text) {
  if (text.starts_with("topic:")) return Kind{Kind::kTopic, text.substr(6)};
  for (int tag = 0; tag < Kind::kTopic; ++tag)
    if (text == kKindNames[tag]) return Kind{static_cast<Kind::Tag>(tag), ""};
  return std::nullopt;
}

// A letter's position is the value of its DatePart, and case matters: "M" is 1, "m" is 4.
constexpr const char* kPartNames = "YMDhms";

// "name=value" pairs separated by ";", in the order given.
std::optional<std::vector<std::pair<std::string, std::string>>> fields_of(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& part : text::split(std::string(text), ';')) {
    // Only the first "=" separates; values stay escaped here and are undone item by item in
    // items_of.
    const size_t eq = part.find('=');
    if (eq == std::string::npos) return std::nullopt;
    fields.emplace_back(part.substr(0, eq), part.substr(eq + 1));
  }
  return fields;
}

std::optional<long> number_of(const std::string& text) {
  const std::optional<long long> n = text::parse_integer(text);
  if (!n) return std::nullopt;
  return static_cast<long>(*n);
}

// Accepts exactly two shapes: "c=*;p=0" for a selection without a chain, and "c=12;w=1;p=3" for
// one with a chain, where w tells whether its subs count.
bool read_head(std::string_view head, Selection& s) {
  const auto fields = fields_of(head);
  if (!fields || fields->empty() || (*fields)[0].first != "c") return false;
  if ((*fields)[0].second == "*") {
    if (fields->size() != 2 || (*fields)[1].first != "p") return false;
  } else {
    if (fields->size() != 3 || (*fields)[1].first != "w" || (*fields)[2].first != "p") return false;
    s.chain = article_lists::Chain{(*fields)[0].second, (*fields)[1].second == "1"};
  }
  const std::optional<long> page = number_of(fields->back().second);
  if (!page) return false;
  s.page = *page;
  return true;
}

// May leave `s` half filled when it returns false; parse then drops it.
bool read_body(std::string_view body, Selection& s) {
  const auto fields = fields_of(body);
  if (!fields || fields->size() != 7) return false;
  const char* names[] = {"k", "kw", "d", "f", "u", "o", "n"};
  for (size_t i = 0; i < 7; ++i)
    if ((*fields)[i].first != names[i]) return false;
  const auto kinds = items_of((*fields)[0].second);
  const auto words = items_of((*fields)[1].second);
  const auto parts = items_of((*fields)[2].second);
  const auto from = items_of((*fields)[3].second);
  const auto until = items_of((*fields)[4].second);
  const std::optional<long> limit = number_of((*fields)[6].second);
  if (!kinds || !words || !parts || !from || from->size() > 1 || !until || !limit) return false;
  for (const std::string& k : *kinds) {
    const std::optional<Kind> kind = kind_of(k);
    if (!kind) return false;
    s.kinds.push_back(*kind);
  }
  s.keywords = *words;
  for (const std::string& p : *parts) {
    // "Y2024" splits into the letter at position 0 and the number 2024; a letter without a number
    // is refused.
    const char* at = p.empty() ? nullptr : std::strchr(kPartNames, p[0]);
    const std::optional<long> value = p.size() > 1 ? number_of(p.substr(1)) : std::nullopt;
    if (!at || !value) return false;
    s.date_parts.push_back({static_cast<DatePart>(at - kPartNames), static_cast<int>(*value)});
  }
  if (!from->empty()) s.from = (*from)[0];
  s.until = *until;
  s.by_clicks = (*fields)[5].second == "c";
  s.limit = *limit;
  return true;
}

}  // namespace

// The chain is written unescaped and read back the same way, so it must not contain ";", and "*"
// is reserved for no chain.
std::string head_of(const std::string& chain, bool with_sub, long page) {
  if (chain == "*") return "c=*;p=" + std::to_string(page);
  return "c=" + chain + ";w=" + (with_sub ? "1" : "0") + ";p=" + std::to_string(page);
}

ListText text(const Selection& s) {
  ListText out;
  // Negative pages are written as 0, so that they share one head.
  const long page = s.page > 0 ? s.page : 0;
  out.head = s.chain ? head_of(s.chain->chain, s.chain->with_sub, page) : head_of("*", false, page);
  std::vector<std::string> kinds, parts;
  for (const Kind& k : s.kinds) kinds.push_back(kind_text(k));
  for (const article_lists::DatePartValue& p : s.date_parts)
    parts.push_back(kPartNames[static_cast<int>(p.part)] + std::to_string(p.value));
  // Gives for example "k=pic;kw=a|b;d=Y2024;f=;u=;o=d;n=10". Empty fields are written too, because
  // read_body expects all seven.
  out.body = "k=" + joined(kinds) + ";kw=" + joined(s.keywords) + ";d=" + joined(parts) +
             ";f=" + (s.from ? escaped(*s.from) : "") + ";u=" + joined(s.until) +
             ";o=" + (s.by_clicks ? "c" : "d") + ";n=" + std::to_string(s.limit);
  return out;
}

std::optional<Selection> parse(std::string_view head, std::string_view body) {
  Selection s;
  if (!read_head(head, s) || !read_body(body, s)) return std::nullopt;
  return s;
}

std::string related_text(const std::vector<std::string>& words) {
  return joined(words);
}

// Text that cannot be read gives no words, just as empty text does.
std::vector<std::string> related_words(std::string_view text) {
  return items_of(text).value_or(std::vector<std::string>{});
}

// judge splits this at the last "|", so the order value may contain one but the id may not.
std::string cutoff(const std::string& order_value, const std::string& news_id) {
  return order_value + "|" + news_id;
}

namespace {

// Whether the row is on each list of [first, last): one statement.
void judge(Database& db, std::int64_t news_id, const std::vector<Stored>& lists, size_t first,
           size_t last, std::vector<bool>& on) {
  const Dialect& dialect = db.dialect();
  const std::string like(dialect.like());
  std::string sql = "SELECT ";
  // Values are bound by position, so they must be added in the order their "?" appear in the SQL:
  // each list's conditions, then its cutoff, and the article's id last.
  Params params;
  for (size_t i = first; i < last; ++i) {
    const Stored& list = lists[i];
    std::string condition;
    bool by_clicks = false;
    if (list.selection) {
      article_lists::Statement c = article_lists::condition(dialect, *list.selection);
      condition = c.sql;
      for (Value& p : c.params) params.push_back(std::move(p));
      by_clicks = list.selection->by_clicks;
    } else {
      condition = "Auditing <> 0";
      for (const std::string& w : list.related) {
        condition +=
            " AND (Title " + like + " ? ESCAPE '\\' OR Keyword " + like + " ? ESCAPE '\\')";
        params.emplace_back(like_containing(w));
        params.emplace_back(like_containing(w));
      }
    }
    // A full list takes a row that sorts before its last one, or is that one.
    const size_t bar = list.shown.rfind('|');
    // With the cutoff "500|42" on a list by clicks, a row with 501 clicks is on, one with 500 is
    // on from NewsID 42 upwards, and one with 499 is not. Without a cutoff the conditions alone
    // decide.
    if (!list.shown.empty() && bar != std::string::npos) {
      const std::string column = by_clicks ? "Click" : "InputDate";
      const std::string value = list.shown.substr(0, bar);
      condition += " AND (" + column + " > ? OR (" + column + " = ? AND NewsID >= ?))";
      if (by_clicks) {
        const std::int64_t clicks = text::parse_integer(value).value_or(0);
        params.emplace_back(clicks);
        params.emplace_back(clicks);
      } else {
        params.emplace_back(value);
        params.emplace_back(value);
      }
      params.emplace_back(
          static_cast<std::int64_t>(text::parse_integer(list.shown.substr(bar + 1)).value_or(0)));
    }
    // One column per list, in list order, so that column i - first answers for list i below.
    sql += (i > first ? ", " : "") + std::string("CASE WHEN ") + condition + " THEN 1 ELSE 0 END";
  }
  sql += " FROM News WHERE NewsID = ?";
  params.emplace_back(news_id);
  Cursor row = db.query(sql, params);
  // No such article: its entries stay false, as on_lists set them.
  if (row.eof()) return;
  for (size_t i = first; i < last; ++i)
    on[i] = row.field(static_cast<int>(i - first)).integer() == 1;
}

}  // namespace

std::vector<bool> on_lists(Database& db, std::int64_t news_id, const std::vector<Stored>& lists) {
  // Lists per statement: its parameters stay well under either engine's limit.
  constexpr size_t kListsPerStatement = 100;
  std::vector<bool> on(lists.size(), false);
  // 250 lists take three statements, for [0, 100), [100, 200) and [200, 250); no lists take none.
  for (size_t first = 0; first < lists.size(); first += kListsPerStatement)
    judge(db, news_id, lists, first, std::min(lists.size(), first + kListsPerStatement), on);
  return on;
}

}  // namespace orvo::store::list_membership
