#include "store/database.h"

#include <cctype>
#include <unordered_map>

#include "base/text.h"
#include "base/utf8.h"
#include "store/search_index.h"

namespace orvo::store {

namespace {

constexpr int kBusyTimeoutMs = 10000;

DbError error_of(sqlite3* db, int code, std::source_location where) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return DbError(code, message ? message : sqlite3_errstr(code), where);
}

void bind(sqlite3* db, sqlite3_stmt* stmt, int slot, const Value& v, std::source_location where) {
  int rc;
  if (v.is_null()) {
    rc = sqlite3_bind_null(stmt, slot);
  } else if (v.is_integer()) {
    rc = sqlite3_bind_int64(stmt, slot, v.integer());
  } else if (v.is_real()) {
    rc = sqlite3_bind_double(stmt, slot, v.real());
  } else {
    const std::string s = v.text();
    rc = sqlite3_bind_text(stmt, slot, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) throw error_of(db, rc, where);
}

Value column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
      return Value();
    case SQLITE_INTEGER:
      return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt, i));
    default: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return Value(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
    }
  }
}

Columns columns_of(sqlite3_stmt* stmt) {
  std::vector<std::string> names;
  for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
    names.emplace_back(sqlite3_column_name(stmt, i));
  return Columns(std::move(names));
}

// Table and column names cannot be bound, so those that reach SQL text must be
// plain identifiers; callers pass the program's own constants.
void require_identifier(std::string_view name, std::source_location where) {
  bool ok = !name.empty();
  for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!ok) throw DbError(SQLITE_MISUSE, "not a table or column name: " + std::string(name), where);
}

std::string sql_name(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

DbError no_current_row(std::source_location where) {
  return DbError(failure_number::kNoCurrentRow,
                 "Either BOF or EOF is True, or the current record has been deleted", where);
}

}  // namespace

// The idle prepared statements of one connection, by their SQL text. A
// statement in use is not here, so a query that runs while another of the
// same text is still open gets a statement of its own.
class StatementCache {
 public:
  // Enough for every fixed statement of a request; texts built per call (a
  // list query with its keywords) push out older ones instead of growing it.
  static constexpr size_t kMost = 128;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache() {
    for (auto& [sql, stmt] : idle_) sqlite3_finalize(stmt);
  }

  // An idle statement of this text, or null.
  sqlite3_stmt* take(std::string_view sql) {
    const auto found = idle_.find(sql);
    if (found == idle_.end()) return nullptr;
    sqlite3_stmt* stmt = found->second;
    idle_.erase(found);
    return stmt;
  }

  void give_back(sqlite3_stmt* stmt) {
    // A reset ends the statement's read of the database, so an idle statement holds no lock.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const std::string_view sql = sqlite3_sql(stmt);
    if (idle_.contains(sql)) {
      sqlite3_finalize(stmt);
      return;
    }
    if (idle_.size() >= kMost) {
      sqlite3_finalize(idle_.begin()->second);
      idle_.erase(idle_.begin());
    }
    idle_.emplace(std::string(sql), stmt);
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, Hash, std::equal_to<>> idle_;
};

void StatementReturn::operator()(sqlite3_stmt* s) const {
  if (const std::shared_ptr<StatementCache> owner = cache.lock())
    owner->give_back(s);
  else
    sqlite3_finalize(s);
}

std::string like_containing(std::string_view word, size_t max_bytes) {
  const size_t room = max_bytes > 2 ? max_bytes - 2 : 0;  // less the two "%"
  std::string out = "%";
  for (size_t at = 0; at < word.size();) {
    const std::string_view c = word.substr(at, utf8::offset_of(word.substr(at), 1));
    const bool escaped = c == "%" || c == "_" || c == "\\";
    if (out.size() - 1 + c.size() + (escaped ? 1 : 0) > room) break;
    if (escaped) out += '\\';
    out += c;
    at += c.size();
  }
  return out + "%";
}

int Columns::index(std::string_view name, std::source_location where) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (text::iequals(names_[i], name)) return static_cast<int>(i);
  throw DbError(failure_number::kNoSuchField,
                "Item cannot be found in the collection corresponding to the requested name: " +
                    std::string(name),
                where);
}

// --- Cursor ---

Cursor::Cursor(StatementPtr stmt, sqlite3* db, std::source_location where)
    : stmt_(std::move(stmt)), db_(db) {
  next(where);
  // After the first step: a reused statement compiles again there when its
  // tables changed, and "*" may then name other columns.
  columns_ = columns_of(stmt_.get());
}

void Cursor::next(std::source_location where) {
  if (eof_) throw no_current_row(where);
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_DONE) {
    eof_ = true;
  } else if (rc != SQLITE_ROW) {
    eof_ = true;
    throw error_of(db_, rc, where);
  }
}

Value Cursor::field(std::string_view name, std::source_location where) const {
  return field(columns_.index(name, where), where);
}

Value Cursor::field(int index, std::source_location where) const {
  if (eof_) throw no_current_row(where);
  if (index < 0 || index >= columns_.size())
    throw DbError(failure_number::kNoSuchField, "no field number " + std::to_string(index), where);
  return column_value(stmt_.get(), index);
}

// --- CountedResult ---

Value CountedResult::field(std::string_view name, std::source_location where) const {
  return field(columns_.index(name, where), where);
}

Value CountedResult::field(int index, std::source_location where) const {
  if (eof()) throw no_current_row(where);
  if (index < 0 || index >= columns_.size())
    throw DbError(failure_number::kNoSuchField, "no field number " + std::to_string(index), where);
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
  rows_.push_back(Row{0, std::vector<Value>(n), std::vector<bool>(n, false)});
  pos_ = rows_.size() - 1;
}

void WritableResult::set(std::string_view name, Value value, std::source_location where) {
  Row& row = current(where);
  const auto i = static_cast<size_t>(columns_.index(name, where));
  row.values[i] = std::move(value);
  row.assigned[i] = true;
}

void WritableResult::update(std::source_location where) {
  Row& row = current(where);
  std::string names, slots, sets;
  Params params;
  for (int i = 0; i < columns_.size(); ++i) {
    if (!row.assigned[static_cast<size_t>(i)]) continue;
    const std::string col = sql_name(columns_.name(i));
    names += (names.empty() ? "" : ", ") + col;
    slots += slots.empty() ? "?" : ", ?";
    sets += (sets.empty() ? "" : ", ") + col + " = ?";
    params.push_back(row.values[static_cast<size_t>(i)]);
  }
  if (row.rowid == 0) {
    const std::string sql = names.empty() ? "INSERT INTO " + sql_name(table_) + " DEFAULT VALUES"
                                          : "INSERT INTO " + sql_name(table_) + " (" + names +
                                                ") VALUES (" + slots + ")";
    db_->execute(sql, params, where);
    row.rowid = db_->last_insert_id();
  } else if (!sets.empty()) {
    params.push_back(Value(row.rowid));
    db_->execute("UPDATE " + sql_name(table_) + " SET " + sets + " WHERE rowid = ?", params, where);
  }
  // Read the row back so that keys and defaults the database filled in show.
  Cursor stored = db_->query("SELECT * FROM " + sql_name(table_) + " WHERE rowid = ?",
                             {Value(row.rowid)}, where);
  if (stored.eof()) throw no_current_row(where);
  for (int i = 0; i < columns_.size(); ++i)
    row.values[static_cast<size_t>(i)] = stored.field(i, where);
  row.assigned.assign(row.assigned.size(), false);
}

// --- Database ---

Database::Database(sqlite3* db) : db_(db), statements_(std::make_shared<StatementCache>()) {}

Database Database::open(const std::filesystem::path& file, Mode mode, std::source_location where) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                    (mode == Mode::kCreate ? SQLITE_OPEN_CREATE : 0);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    throw DbError(
        rc, std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) + ": " + file.string(),
        where);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_limit(raw, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, static_cast<int>(kLikePatternLimit));
  register_search_functions(raw);
  // Plans do not depend on bound values: otherwise every new pattern of a
  // "LIKE ?" makes its reused statement compile again. Our patterns begin
  // with "%", which no index can serve anyway.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
  // WAL lets readers go on while one request writes. A large page cache
  // spares the list queries most of their reads. No memory-mapped reads: a
  // run that reads every article would map the whole file into the process
  // (its pages count as the process's memory), and they are no faster here.
  // synchronous = FULL: each commit is flushed before it returns. NORMAL in
  // WAL mode survives a crash of the program but may lose the last commits
  // to a power loss, while the pages they wrote (synced before the request
  // answers) stay: an article the editor was told is added would be gone,
  // its pages orphaned. A commit costs one flush of the log.
  db.execute_script(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768; "
      "PRAGMA temp_store = MEMORY;",
      where);
  return db;
}

[[noreturn]] void Database::fail(int code, std::source_location where) const {
  throw error_of(db_.get(), code, where);
}

StatementPtr Database::prepare(std::string_view sql, const Params& params,
                               std::source_location where) {
  if (observer_) observer_(sql, params);
  StatementPtr stmt(statements_->take(sql), StatementReturn{statements_});
  if (!stmt) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    // Only a statement whose own text is the whole of `sql` can be found again by it.
    const bool reusable = raw && std::string_view(sqlite3_sql(raw)) == sql;
    stmt = StatementPtr(raw, StatementReturn{reusable ? statements_ : nullptr});
    if (rc != SQLITE_OK) fail(rc, where);
    if (!stmt) throw DbError(SQLITE_MISUSE, "empty statement", where);
  }
  sqlite3_stmt* raw = stmt.get();
  if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size()))
    throw DbError(SQLITE_RANGE,
                  "statement takes " + std::to_string(sqlite3_bind_parameter_count(raw)) +
                      " parameters, " + std::to_string(params.size()) + " given",
                  where);
  for (size_t i = 0; i < params.size(); ++i)
    bind(db_.get(), raw, static_cast<int>(i + 1), params[i], where);
  return stmt;
}

int Database::execute(std::string_view sql, const Params& params, std::source_location where) {
  StatementPtr stmt = prepare(sql, params, where);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) fail(rc, where);
  return sqlite3_changes(db_.get());
}

void Database::execute_script(std::string_view sql, std::source_location where) {
  char* message = nullptr;
  const std::string copy(sql);
  const int rc = sqlite3_exec(db_.get(), copy.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw DbError(rc, text, where);
  }
}

Cursor Database::query(std::string_view sql, const Params& params, std::source_location where) {
  return Cursor(prepare(sql, params, where), db_.get(), where);
}

CountedResult Database::query_counted(std::string_view sql, const Params& params,
                                      std::source_location where) {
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
  require_identifier(table, where);
  std::string sql = "SELECT rowid, * FROM " + sql_name(table);
  if (!condition.empty()) sql += " WHERE " + std::string(condition);
  if (!order.empty()) sql += " ORDER BY " + std::string(order);
  Cursor cursor = query(sql, params, where);
  std::vector<std::string> names;
  for (int i = 1; i < cursor.columns().size(); ++i) names.push_back(cursor.columns().name(i));
  const size_t n = names.size();
  std::vector<WritableResult::Row> rows;
  for (; !cursor.eof(); cursor.next(where)) {
    WritableResult::Row row{cursor.field(0, where).integer(where), {}, std::vector<bool>(n, false)};
    for (size_t i = 0; i < n; ++i)
      row.values.push_back(cursor.field(static_cast<int>(i + 1), where));
    rows.push_back(std::move(row));
  }
  return WritableResult(*this, std::string(table), Columns(std::move(names)), std::move(rows));
}

std::int64_t Database::last_insert_id() const {
  return sqlite3_last_insert_rowid(db_.get());
}

std::filesystem::path Database::file() const {
  const char* name = sqlite3_db_filename(db_.get(), "main");
  return name ? name : "";
}

}  // namespace orvo::store
