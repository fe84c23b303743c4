#include "store/dialect.h"

namespace orvo::store {

namespace {

struct PartNames {
  const char* sqlite_format;  // of strftime
  const char* pg_field;       // of extract
};

PartNames names_of(DatePart part) {
  switch (part) {
    case DatePart::kYear:
      return {"%Y", "year"};
    case DatePart::kMonth:
      return {"%m", "month"};
    case DatePart::kDay:
      return {"%d", "day"};
    case DatePart::kHour:
      return {"%H", "hour"};
    case DatePart::kMinute:
      return {"%M", "minute"};
    case DatePart::kSecond:
      break;
  }
  return {"%S", "second"};
}

// Where the quoted text or comment that opens at `at` ends (one past it).
size_t end_of_quoted(std::string_view sql, size_t at) {
  const char open = sql[at];
  if (open == '-') {
    const size_t eol = sql.find('\n', at);
    return eol == std::string_view::npos ? sql.size() : eol + 1;
  }
  if (open == '/') {
    const size_t close = sql.find("*/", at + 2);
    return close == std::string_view::npos ? sql.size() : close + 2;
  }
  // A doubled quote inside is the quote itself; the scan goes on past it.
  size_t close = sql.find(open, at + 1);
  // In 'it''s' the quote at 3 is followed by another at 4, so the search resumes at 5, finds the
  // quote at 6 and the function returns 7.
  while (close != std::string_view::npos && close + 1 < sql.size() && sql[close + 1] == open)
    close = sql.find(open, close + 2);
  return close == std::string_view::npos ? sql.size() : close + 1;
}

bool opens_quoted(std::string_view sql, size_t at) {
  const char c = sql[at];
  // A lone "-" or "/" is an ordinary operator; at the last character there is no next one to read.
  const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
  return c == '\'' || c == '"' || (c == '-' && next == '-') || (c == '/' && next == '*');
}

}  // namespace

std::string Dialect::position(std::string_view text, std::string_view needle) const {
  const std::string args = std::string(text) + ", " + std::string(needle) + ")";
  return (kind_ == EngineKind::kSqlite ? "instr(" : "strpos(") + args;
}

std::string Dialect::date_part(DatePart part, std::string_view column) const {
  const PartNames names = names_of(part);
  const std::string c(column);
  // `strftime` gives text such as "03" for March; the cast makes it the number 3.
  if (kind_ == EngineKind::kSqlite)
    return std::string("CAST(strftime('") + names.sqlite_format + "', " + c + ") AS INTEGER)";
  // A text that is no date reads as null, as SQLite's strftime gives it,
  // rather than failing the whole query.
  return "(CASE WHEN " + c +
         " ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?$' THEN CAST(extract(" +
         names.pg_field + " FROM CAST(" + c + " AS timestamp)) AS INTEGER) END)";
}

std::string Dialect::as_key(std::string_view text_column) const {
  const std::string c(text_column);
  if (kind_ == EngineKind::kSqlite) return c;
  // Eighteen digits always fit a BIGINT, so the cast cannot overflow; other text gives null, which
  // equals no key. The expression is written twice, so a "?" inside it would take two parameters.
  return "(CASE WHEN " + c + " ~ '^[0-9]{1,18}$' THEN CAST(" + c + " AS BIGINT) END)";
}

std::string Dialect::now_ms() const {
  // SQLite runs on this machine: its clock is the local one. The version
  // here (3.40) has no 'subsec' for unixepoch, so the Julian day it is.
  if (kind_ == EngineKind::kSqlite)
    return "CAST((julianday('now') - 2440587.5) * 86400000.0 AS INTEGER)";
  return "CAST(extract(epoch FROM clock_timestamp()) * 1000 AS BIGINT)";
}

std::string Dialect::news_per_row(std::string_view outer, std::string_view tail) const {
  const std::string o(outer), t(tail);
  if (kind_ == EngineKind::kSqlite)
    return o + " JOIN News ON News.NewsID IN (SELECT NewsID " + t + ")";
  // LATERAL lets the subquery name columns of `outer`, and its LIMIT then counts afresh for each
  // outer row.
  return o + " CROSS JOIN LATERAL (SELECT * " + t + ") AS News";
}

std::string numbered_placeholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  for (size_t at = 0; at < sql.size();) {
    if (opens_quoted(sql, at)) {
      const size_t end = end_of_quoted(sql, at);
      out.append(sql.substr(at, end - at));
      at = end;
    } else if (sql[at] == '?') {
      // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". Any "?" outside
      // quotes and comments counts as a placeholder, so PostgreSQL operators spelled with one
      // cannot be used.
      out += "$" + std::to_string(++n);
      ++at;
    } else {
      out += sql[at++];
    }
  }
  return out;
}

}  // namespace orvo::store
