/*
 * Passes statements to the engine that the address selects and shapes the rows that come back. The
 * counted and the writable result both start as a plain query whose cursor is read to its end into
 * memory, and a writable row is stored through the connection it came from. Statements and the
 * throwing steps of a transaction run inside on_engine, which remembers a lost connection for the
 * calls after it. The transaction flag set by begin_write lasts until a commit succeeds or a
 * rollback runs, and decides whether an attempt gets a mark to return to.
 */
#include "store/database.h"

#include <cctype>

#include "base/text.h"
#include "store/engine.h"
#include "store/pg_engine.h"
#include "store/sqlite_engine.h"

namespace orvo::store {

namespace {

// Table and column names cannot be bound, so those that reach SQL text must be
// plain identifiers; callers pass the program's own constants.
void require_identifier(std::string_view name, std::source_location where) {
  // Starting from the emptiness test refuses "" as well; "News_2" passes, "a.b" does not. The cast
  // matters because isalnum is undefined for a negative char.
  bool ok = !name.empty();
  for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!ok)
    throw DbError(failure_number::kInvalidArgument,
                  "not a table or column name: " + std::string(name), where);
}

// A column name as the engine gave it, quoted so that it keeps its case.
std::string quoted_name(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

DbError no_current_row(std::source_location where) {
  return DbError(failure_number::kNoCurrentRow,
                 "Either BOF or EOF is True, or the current record has been deleted", where);
}

DbError no_field_number(int index, std::source_location where) {
  return DbError(failure_number::kNoSuchField, "no field number " + std::to_string(index), where);
}

}  // namespace

bool is_postgres_address(std::string_view address) {
  return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

int Columns::index(std::string_view name, std::source_location where) const {
  // The first match wins, so when two columns differ only in case or not at all, the later one can
  // be read by its index alone.
  for (size_t i = 0; i < names_.size(); ++i)
    if (text::iequals(names_[i], name)) return static_cast<int>(i);
  throw DbError(failure_number::kNoSuchField,
                "Item cannot be found in the collection corresponding to the requested name: " +
                    std::string(name),
                where);
}

// --- Cursor ---

Cursor::Cursor(std::unique_ptr<Rows> rows, std::source_location where) : rows_(std::move(rows)) {
  // This first step puts a new cursor on its first row or at the end; the columns are taken either
  // way.
  next(where);
  columns_ = Columns(rows_->names());
}

// The moves and the destructor are defined here because the header only declares Rows, and
// unique_ptr needs the complete type to delete it.
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

void Cursor::next(std::source_location where) {
  if (eof_) throw no_current_row(where);
  try {
    eof_ = !rows_->step(where);
  } catch (...) {
    // After a failed step the cursor counts as ended, so next and field throw no_current_row
    // instead of touching the rows again.
    eof_ = true;
    throw;
  }
}

Value Cursor::field(std::string_view name, std::source_location where) const {
  // The name is looked up before the position is checked, so an unknown name on an empty result is
  // reported as a missing field, not as a missing row.
  return field(columns_.index(name, where), where);
}

Value Cursor::field(int index, std::source_location where) const {
  if (eof_) throw no_current_row(where);
  if (index < 0 || index >= columns_.size()) throw no_field_number(index, where);
  return rows_->value(index);
}

// --- CountedResult ---

Value CountedResult::field(std::string_view name, std::source_location where) const {
  return field(columns_.index(name, where), where);
}

Value CountedResult::field(int index, std::source_location where) const {
  if (eof()) throw no_current_row(where);
  if (index < 0 || index >= columns_.size()) throw no_field_number(index, where);
  return rows_[pos_][static_cast<size_t>(index)];
}

// --- WritableResult ---

WritableResult::Row& WritableResult::current(std::source_location where) {
  if (eof()) throw no_current_row(where);
  return rows_[pos_];
}

const WritableResult::Row& WritableResult::current(std::source_location where) const {
  if (eof()) throw no_current_row(where);
  return rows_[pos_];
}

Value WritableResult::field(std::string_view name, std::source_location where) const {
  return current(where).values[static_cast<size_t>(columns_.index(name, where))];
}

void WritableResult::add_new() {
  const auto n = static_cast<size_t>(columns_.size());
  // The null key is what tells update to insert this row, and the cleared flags leave unset
  // columns to the database's defaults.
  rows_.push_back(Row{Value(), std::vector<Value>(n), std::vector<bool>(n, false)});
  pos_ = rows_.size() - 1;
}

void WritableResult::set(std::string_view name, Value value, std::source_location where) {
  Row& row = current(where);
  const auto i = static_cast<size_t>(columns_.index(name, where));
  row.values[i] = std::move(value);
  // The flag, not the value, marks a column for storing, so a field set to null is written as
  // null.
  row.assigned[i] = true;
}

void WritableResult::update(std::source_location where) {
  Row& row = current(where);
  std::string names, slots, sets;
  Params params;
  // One loop fills all the lists, which keeps placeholders and values in step. With Title and
  // Click assigned, names is "Title", "Click", slots is ?, ? and sets is "Title" = ?, "Click" = ?,
  // with two values in params.
  for (int i = 0; i < columns_.size(); ++i) {
    if (!row.assigned[static_cast<size_t>(i)]) continue;
    const std::string col = quoted_name(columns_.name(i));
    names += (names.empty() ? "" : ", ") + col;
    slots += slots.empty() ? "?" : ", ?";
    sets += (sets.empty() ? "" : ", ") + col + " = ?";
    params.push_back(row.values[static_cast<size_t>(i)]);
  }
  // A new row with nothing assigned still goes in, by DEFAULT VALUES; an existing one with nothing
  // assigned skips the UPDATE and is only read again.
  if (row.key.is_null()) {
    const std::string sql =
        "INSERT INTO " + table_ +
        (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + slots + ")") +
        " RETURNING " + key_;
    // Keeping the returned key turns the next update of this row into an UPDATE.
    row.key = db_->query(sql, params, where).field(0, where);
  } else if (!sets.empty()) {
    // The key goes last because its placeholder, in the WHERE, follows those of the SET list.
    params.push_back(row.key);
    db_->execute("UPDATE " + table_ + " SET " + sets + " WHERE " + key_ + " = ?", params, where);
  }
  // Read the row back so that keys and defaults the database filled in show.
  Cursor stored =
      db_->query("SELECT * FROM " + table_ + " WHERE " + key_ + " = ?", {row.key}, where);
  // The UPDATE's row count is not looked at, so a row deleted in the meantime shows up here.
  if (stored.eof()) throw no_current_row(where);
  // Positions agree because columns_ came from the same SELECT *, with the leading key left out.
  for (int i = 0; i < columns_.size(); ++i)
    row.values[static_cast<size_t>(i)] = stored.field(i, where);
  row.assigned.assign(row.assigned.size(), false);
}

// --- Database ---

template <class Call>
auto Database::on_engine(std::source_location where, Call&& call) {
  // lost_ is both the flag and the message: once set, calls stop here without reaching the engine,
  // each reporting its own caller's place.
  if (!lost_.empty()) throw ConnectionLost(lost_, where);
  try {
    return call();
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DbError& e) {
    // Asked only after a failure: a working connection costs nothing more.
    if (!engine_->lost()) throw;
    lost_ = e.what();
    throw ConnectionLost(lost_, where);
  }
}

Database::Database(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::~Database() = default;

Database Database::open(const std::string& address, Mode mode, std::source_location where) {
  if (is_postgres_address(address)) return Database(open_postgres(address, where));
  return Database(open_sqlite(address, mode == Mode::kCreate, where));
}

int Database::execute(std::string_view sql, const Params& params, std::source_location where) {
  if (observer_) observer_(sql, params);
  return on_engine(where, [&] { return engine_->execute(sql, params, where); });
}

void Database::execute_script(std::string_view sql, std::source_location where) {
  on_engine(where, [&] { engine_->execute_script(sql, where); });
}

Cursor Database::query(std::string_view sql, const Params& params, std::source_location where) {
  return query(sql, params, Planning::kKept, where);
}

Cursor Database::query(std::string_view sql, const Params& params, Planning planning,
                       std::source_location where) {
  if (observer_) observer_(sql, params);
  return Cursor(on_engine(where, [&] { return engine_->query(sql, params, planning, where); }),
                where);
}

CountedResult Database::query_counted(std::string_view sql, const Params& params,
                                      std::source_location where) {
  // Copying each row out lets the result outlive the cursor, which ends with this call.
  Cursor cursor = query(sql, params, where);
  std::vector<std::vector<Value>> rows;
  for (; !cursor.eof(); cursor.next(where)) {
    std::vector<Value> row;
    row.reserve(static_cast<size_t>(cursor.columns().size()));
    for (int i = 0; i < cursor.columns().size(); ++i) row.push_back(cursor.field(i, where));
    rows.push_back(std::move(row));
  }
  return CountedResult(cursor.columns(), std::move(rows));
}

WritableResult Database::open_writable(std::string_view table, std::string_view condition,
                                       const Params& params, std::string_view order,
                                       std::source_location where) {
  // Only the table name is checked; condition and order join the text as given, so values belong
  // in params.
  require_identifier(table, where);
  const std::string key = on_engine(where, [&] { return engine_->row_key(table, where); });
  std::string sql = "SELECT " + key + ", * FROM " + std::string(table);
  if (!condition.empty()) sql += " WHERE " + std::string(condition);
  if (!order.empty()) sql += " ORDER BY " + std::string(order);
  Cursor cursor = query(sql, params, where);
  std::vector<std::string> names;
  // Column 0 is the key added in front, so names start at 1. For a table with columns A and B the
  // cursor holds key, A, B, and values[0] is read from field 1.
  for (int i = 1; i < cursor.columns().size(); ++i) names.push_back(cursor.columns().name(i));
  const size_t n = names.size();
  std::vector<WritableResult::Row> rows;
  for (; !cursor.eof(); cursor.next(where)) {
    WritableResult::Row row{cursor.field(0, where), {}, std::vector<bool>(n, false)};
    for (size_t i = 0; i < n; ++i)
      row.values.push_back(cursor.field(static_cast<int>(i + 1), where));
    rows.push_back(std::move(row));
  }
  return WritableResult(*this, std::string(table), key, Columns(std::move(names)), std::move(rows));
}

std::string Database::address() const {
  return engine_->address();
}

const Dialect& Database::dialect() const {
  return engine_->dialect();
}

bool Database::reusable() noexcept {
  return !retired_ && lost_.empty() && !in_transaction_ && engine_->reusable();
}

void Database::begin_write(std::source_location where) {
  on_engine(where, [&] { engine_->begin_write(where); });
  // Set only once the engine has begun: if that throws, the flag stays false, and transaction has
  // not yet entered the try that would roll back.
  in_transaction_ = true;
}

void Database::commit(std::source_location where) {
  on_engine(where, [&] { engine_->commit(where); });
  in_transaction_ = false;
}

void Database::rollback() noexcept {
  // Called straight on the engine, since on_engine throws when the connection is lost, and an
  // exception leaving a noexcept function ends the program.
  engine_->rollback();
  in_transaction_ = false;
}

bool Database::begin_attempt(std::source_location where) {
  // With no transaction open there is nothing to preserve; false makes attempt run its body
  // without a mark, and so without end_attempt or undo_attempt.
  if (!in_transaction_) return false;
  on_engine(where, [&] { engine_->begin_attempt(where); });
  return true;
}

void Database::end_attempt(std::source_location where) {
  on_engine(where, [&] { engine_->end_attempt(where); });
}

void Database::undo_attempt() noexcept {
  engine_->undo_attempt();
}

}  // namespace orvo::store
