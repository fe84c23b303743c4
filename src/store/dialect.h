// The pieces of SQL that differ between the two engines, for the queries
// that need them. Everything else the program says is SQL both engines read
// alike: "?" placeholders, LIMIT, RETURNING, upserts with ON CONFLICT,
// recursive common table expressions, IS DISTINCT FROM.
//
// Identifiers stay unquoted everywhere: PostgreSQL folds them to lower case
// in the schema and in the queries alike, and result columns are found
// without regard to case, so "CategoryID" reaches the same column on both.
#pragma once

#include <string>
#include <string_view>

namespace orvo::store {

enum class EngineKind { kSqlite, kPostgres };

enum class DatePart { kYear, kMonth, kDay, kHour, kMinute, kSecond };

class Dialect {
 public:
  explicit constexpr Dialect(EngineKind kind) : kind_(kind) {}

  EngineKind kind() const { return kind_; }

  // The operator that matches a LIKE pattern without regard to the case of
  // ASCII letters (text columns compare bytewise on both engines, so other
  // letters keep their case on both).
  std::string_view like() const { return kind_ == EngineKind::kSqlite ? "LIKE" : "ILIKE"; }

  // SQL for the position (from 1) of `needle` in `text`, 0 when it does not
  // occur; both are SQL expressions. Letter case counts.
  std::string position(std::string_view text, std::string_view needle) const;

  // SQL for one part of a date column, stored as "YYYY-MM-DD HH:MM:SS", as an
  // integer; null when the column holds no date.
  std::string date_part(DatePart part, std::string_view column) const;

  // SQL for the integer key that a text column (Review.NewsID) holds, to
  // compare with an integer key column: SQLite compares the two as they
  // are; PostgreSQL needs the number, and a text that is none matches none.
  std::string as_key(std::string_view text_column) const;

  // SQL for the database's own clock, milliseconds since 1970, read as the
  // statement runs (not at its transaction's start). Times that several
  // servers compare come from here, never from one server's clock.
  std::string now_ms() const;

  // A FROM clause that joins each row of `outer` to the News rows that
  // `tail` ("FROM News WHERE ... ORDER BY ... LIMIT ?", which may name the
  // columns of `outer`) gives for that row, the joined rows named News. Each
  // engine gets the form its planner runs as one index walk per outer row.
  std::string news_per_row(std::string_view outer, std::string_view tail) const;

 private:
  EngineKind kind_;
};

// `sql` with each "?" placeholder outside quoted literals, quoted names and
// comments numbered "$1", "$2", ... in order, as PostgreSQL takes them.
std::string numbered_placeholders(std::string_view sql);

}  // namespace orvo::store
