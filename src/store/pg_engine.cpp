#include "store/pg_engine.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <vector>

#include "store/database.h"
#include "store/db_error.h"
#include "store/pg_limits.h"

namespace orvo::store {

namespace {

constexpr Dialect kDialect(EngineKind::kPostgres);

// Type identifiers of the server's built-in types (pg_type.oid).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// Statements kept prepared per connection; texts built per call (a list query
// with its keywords) push out the oldest instead of growing it.
constexpr size_t kMostPrepared = 256;

constexpr const char* kUniqueViolation = "23505";
// The server's general code for an unsupported feature; a prepared statement whose result columns
// have changed is one case of it.
constexpr const char* kCachedPlanChanged = "0A000";
constexpr const char* kConnectionFailure = "08006";

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnectionDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};

// SQLSTATE codes are five digits or capital letters; the number shown is the
// code itself when it is all digits (23505), otherwise read in base 36.
long number_of(std::string_view state) {
  // "23505" and "08006" are all digits and give 23505 and 8006. "0A000" has a letter, so it is
  // read in base 36 and gives 466560.
  const int base = state.find_first_not_of("0123456789") == std::string_view::npos ? 10 : 36;
  long n = 0;
  std::from_chars(state.data(), state.data() + state.size(), n, base);
  return n;
}

// Takes the state and message from the server's result. When there is none, or it has no state, as
// when the connection broke, libpq's own message and the connection failure code stand in.
DbError error_of(PGconn* conn, const PGresult* result, std::source_location where) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string message = primary ? primary : PQerrorMessage(conn);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  const std::string code = state ? state : kConnectionFailure;
  // The kind sets a duplicate key apart, so callers need not compare numbers or message texts.
  return DbError(number_of(code), message + " (SQLSTATE " + code + ")", where,
                 code == kUniqueViolation ? DbError::Kind::kUniqueConflict : DbError::Kind::kOther);
}

bool succeeded(const PGresult* r) {
  const ExecStatusType s = PQresultStatus(r);
  // A query that finds no rows still gives PGRES_TUPLES_OK; PGRES_COMMAND_OK is for statements
  // that return no rows at all.
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string_view state_of(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state ? state : "";
}

// Results arrive as text, because `exec_prepared` asks for that format; the column's type decides
// how the text is read.
Value value_of(const PGresult* r, int row, int col) {
  if (PQgetisnull(r, row, col)) return Value();
  const char* text = PQgetvalue(r, row, col);
  const auto size = static_cast<size_t>(PQgetlength(r, row, col));
  switch (PQftype(r, col)) {
    case kBool:
      // The server writes truth values as "t" and "f"; they become the integers 1 and 0.
      return Value(text[0] == 't' ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      return Value(static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)));
    case kNumeric: {
      std::int64_t n = 0;
      const auto [end, ec] = std::from_chars(text, text + size, n);
      // A numeric that is a whole number stays an integer, such as the sum of a bigint column:
      // "42" gives 42. "42.50" leaves ".50" unread and becomes the real 42.5, as does a number too
      // large for 64 bits.
      if (ec == std::errc() && end == text + size) return Value(n);
      return Value(std::strtod(text, nullptr));
    }
    case kFloat4:
    case kFloat8:
      return Value(std::strtod(text, nullptr));
    default:
      return Value(std::string(text, size));
  }
}

class PgRows : public Rows {
 public:
  explicit PgRows(ResultPtr result) : result_(std::move(result)) {}

  // The whole result is already in memory, so a step only moves the index. It starts at -1, so
  // `step` must return true once before `value` may be called.
  bool step(std::source_location) override { return ++row_ < PQntuples(result_.get()); }

  std::vector<std::string> names() const override {
    std::vector<std::string> names;
    for (int i = 0, n = PQnfields(result_.get()); i < n; ++i)
      names.emplace_back(PQfname(result_.get(), i));
    return names;
  }

  Value value(int index) const override { return value_of(result_.get(), row_, index); }

 private:
  ResultPtr result_;
  int row_ = -1;
};

bool is_integer_type(Oid type) {
  return type == kInt2 || type == kInt4 || type == kInt8 || type == kOid;
}

bool is_real_type(Oid type) {
  return type == kFloat4 || type == kFloat8 || type == kNumeric;
}

// Whether the server reads `text` as a number of the parameter's type.
bool reads_as(Oid type, std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  if (first == std::string_view::npos) return false;
  const std::string_view t = text.substr(first, last - first + 1);
  // The sign is taken off because `from_chars` refuses a leading "+". " -12 " passes for an
  // integer; "12.5" passes only for a real type.
  const std::string_view digits = t[0] == '-' || t[0] == '+' ? t.substr(1) : t;
  if (is_integer_type(type))
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  double d = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
  return ec == std::errc() && end == digits.data() + digits.size();
}

struct Prepared {
  // "" for a statement planned at each run: the server keeps nothing of it,
  // and it goes with its text and the types below at every run.
  std::string name;
  std::string text;        // with numbered placeholders
  std::vector<Oid> types;  // of the parameters, as the server chose them
};

// The values of `params` as the text libpq sends; null stays a null pointer.
// A text that is no number, in a place that takes a number, goes as null: it
// then equals nothing, as SQLite compares it, instead of failing the query.
struct TextParams {
  TextParams(const Params& params, const std::vector<Oid>& types) {
    // The texts are all in place before the first pointer is taken. A short string keeps its
    // characters inside itself, so a vector that grew later would leave the pointers dangling.
    texts.reserve(params.size());
    for (const Value& v : params) texts.push_back(v.text());
    for (size_t i = 0; i < params.size(); ++i) {
      // A parameter without a known type gets 0, which counts as no number type, so its text goes
      // out unchanged.
      const Oid type = i < types.size() ? types[i] : 0;
      const bool numeric = is_integer_type(type) || is_real_type(type);
      const bool unreadable = params[i].is_text() && numeric && !reads_as(type, texts[i]);
      pointers.push_back(params[i].is_null() || unreadable ? nullptr : texts[i].c_str());
    }
  }
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

class PgEngine : public Engine {
 public:
  PgEngine(PGconn* conn, std::string address) : conn_(conn), address_(std::move(address)) {}

  std::unique_ptr<Rows> query(std::string_view sql, const Params& params, Planning planning,
                              std::source_location where) override {
    return std::make_unique<PgRows>(run(sql, params, planning, where));
  }

  int execute(std::string_view sql, const Params& params, std::source_location where) override {
    const ResultPtr r = run(sql, params, Planning::kKept, where);
    const char* changed = PQcmdTuples(r.get());
    return changed && *changed ? std::atoi(changed) : 0;
  }

  void execute_script(std::string_view sql, std::source_location where) override {
    // `PQexec` accepts several statements in one text, which a prepared statement cannot hold; in
    // exchange, a script takes no values.
    simple(std::string(sql), where);
  }

  // No lock of its own: each transaction locks the rows and keys it
  // depends on (see store/keyed_lock.h), so writers of unrelated things
  // never wait for each other.
  void begin_write(std::source_location where) override {
    simple("BEGIN", where);
    in_transaction_ = true;
  }

  void commit(std::source_location where) override {
    const ResultPtr r(PQexec(conn_.get(), "COMMIT"));
    // After this throw `in_transaction_` stays set until `rollback` is called.
    if (!succeeded(r.get())) throw error_of(conn_.get(), r.get(), where);
    in_transaction_ = false;
    // A transaction that a failed statement spoiled ends in a rollback, which
    // COMMIT reports only by its status text.
    if (std::string_view(PQcmdStatus(r.get())) == "ROLLBACK")
      throw DbError(number_of("25P02"),
                    "the transaction was rolled back after an earlier failure (SQLSTATE 25P02)",
                    where);
  }

  void rollback() noexcept override {
    // The result is dropped since nothing can be reported from here. If the connection is lost,
    // the server ends the transaction by itself.
    PQclear(PQexec(conn_.get(), "ROLLBACK"));
    in_transaction_ = false;
  }

  // After a failed statement the server refuses everything else in the transaction. Going back to
  // a savepoint lifts that, so an attempt may fail and the earlier work is kept.
  void begin_attempt(std::source_location where) override { simple("SAVEPOINT attempt", where); }
  void end_attempt(std::source_location where) override {
    simple("RELEASE SAVEPOINT attempt", where);
  }
  void undo_attempt() noexcept override {
    PQclear(PQexec(conn_.get(), "ROLLBACK TO SAVEPOINT attempt"));
    // Rolling back to a savepoint leaves it in place, so it is released as well; otherwise each
    // failed attempt would leave one behind.
    PQclear(PQexec(conn_.get(), "RELEASE SAVEPOINT attempt"));
  }

  std::string row_key(std::string_view table, std::source_location where) override {
    const std::string name(table);
    if (const auto found = keys_.find(name); found != keys_.end()) return found->second;
    const ResultPtr r =
        run("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND "
            "a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) AND i.indisprimary",
            {name}, Planning::kKept, where);
    if (PQntuples(r.get()) != 1)
      throw DbError(failure_number::kInvalidArgument,
                    "the table " + name + " has no single-column primary key", where);
    const std::string key = "\"" + std::string(PQgetvalue(r.get(), 0, 0)) + "\"";
    keys_.emplace(name, key);
    return key;
  }

  bool reusable() noexcept override {
    PGconn* c = conn_.get();
    // A connection still inside a transaction, even a failed one, would pass its state on to the
    // next user.
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) return false;
    // An idle connection is owed nothing: anything to read is the server
    // saying goodbye (a restart, a terminated backend) or its closed socket.
    pollfd socket{PQsocket(c), POLLIN, 0};
    // With a timeout of 0 the call returns at once. Only 0 means silence; data, a hang-up or an
    // error of `poll` itself all make the connection unfit.
    return ::poll(&socket, 1, 0) == 0;
  }

  bool lost() noexcept override { return PQstatus(conn_.get()) == CONNECTION_BAD; }

  std::string address() const override { return address_; }
  const Dialect& dialect() const override { return kDialect; }

 private:
  // Runs one statement with its values, through the statement prepared for
  // its text or planned for these values.
  ResultPtr run(std::string_view sql, const Params& params, Planning planning,
                std::source_location where) {
    const std::string key = key_of(sql, planning);
    const Prepared* statement = &prepared(key, sql, planning, where);
    TextParams values(params, statement->types);
    ResultPtr r(exec(*statement, values));
    // A table changed under a statement that reads "*": outside a
    // transaction nothing is lost by preparing it again.
    if (!succeeded(r.get()) && state_of(r.get()) == kCachedPlanChanged && !in_transaction_) {
      forget(key);
      statement = &prepared(key, sql, planning, where);
      values = TextParams(params, statement->types);
      r.reset(exec(*statement, values));
    }
    if (!succeeded(r.get())) throw error_of(conn_.get(), r.get(), where);
    return r;
  }

  // A text run both ways is two entries of the cache.
  static std::string key_of(std::string_view sql, Planning planning) {
    return (planning == Planning::kEachRun ? "each run: " : "kept: ") + std::string(sql);
  }

  PGresult* exec(const Prepared& statement, const TextParams& values) {
    const int count = static_cast<int>(values.pointers.size());
    // The unnamed statement of PQexecParams is parsed and planned anew each
    // time, so the server never settles on a plan for any values.
    if (statement.name.empty())
      return PQexecParams(conn_.get(), statement.text.c_str(), count, statement.types.data(),
                          values.pointers.data(), nullptr, nullptr, 0);
    return PQexecPrepared(conn_.get(), statement.name.c_str(), count, values.pointers.data(),
                          nullptr, nullptr, 0);
  }

  // The statement of `key`, prepared on its first use. One planned at each
  // run is prepared unnamed once, only to learn its parameters' types.
  const Prepared& prepared(const std::string& key, std::string_view sql, Planning planning,
                           std::source_location where) {
    if (const auto found = statements_.find(key); found != statements_.end()) return found->second;
    if (statements_.size() >= kMostPrepared) forget(order_.front());
    Prepared statement{planning == Planning::kKept ? "orvo_" + std::to_string(++made_) : "",
                       numbered_placeholders(sql),
                       {}};
    const ResultPtr r(
        PQprepare(conn_.get(), statement.name.c_str(), statement.text.c_str(), 0, nullptr));
    if (!succeeded(r.get())) throw error_of(conn_.get(), r.get(), where);
    const ResultPtr d(PQdescribePrepared(conn_.get(), statement.name.c_str()));
    if (!succeeded(d.get())) throw error_of(conn_.get(), d.get(), where);
    for (int i = 0; i < PQnparams(d.get()); ++i) statement.types.push_back(PQparamtype(d.get(), i));
    order_.push_back(key);
    return statements_.emplace(key, std::move(statement)).first->second;
  }

  void forget(const std::string& key) {
    const auto found = statements_.find(key);
    if (found == statements_.end()) return;
    // Outside a spoiled transaction; inside one the server refuses, and the
    // statement then lives on unused until the connection closes. An unnamed
    // one is replaced by the next.
    if (!found->second.name.empty())
      PQclear(PQexec(conn_.get(), ("DEALLOCATE " + found->second.name).c_str()));
    statements_.erase(found);
    for (auto it = order_.begin(); it != order_.end(); ++it)
      if (*it == key) {
        order_.erase(it);
        break;
      }
  }

  void simple(const std::string& sql, std::source_location where) {
    const ResultPtr r(PQexec(conn_.get(), sql.c_str()));
    if (!succeeded(r.get())) throw error_of(conn_.get(), r.get(), where);
  }

  std::unique_ptr<PGconn, ConnectionDeleter> conn_;
  std::string address_;
  std::unordered_map<std::string, Prepared> statements_;  // by key_of
  std::deque<std::string> order_;                         // keys, oldest first
  std::unordered_map<std::string, std::string> keys_;     // table to key column
  long made_ = 0;
  bool in_transaction_ = false;
};

// Replaces libpq's default, which prints the server's notices to standard error.
void ignore_notice(void*, const char*) {}

}  // namespace

// Rebuilds the address from four chosen fields, so a password or any other option in it is left
// out of messages. An address that cannot be parsed is replaced by a fixed text, as its parts
// cannot be told apart.
std::string shown_address(const std::string& address) {
  if (!is_postgres_address(address)) return address;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
  if (!options) {
    PQfreemem(error);
    return "(an address libpq cannot read)";
  }
  std::string user, host, port, dbname;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    const std::string_view key = o->keyword;
    const std::string value = o->val ? o->val : "";
    if (key == "user") user = value;
    if (key == "host") host = value;
    if (key == "port") port = value;
    if (key == "dbname") dbname = value;
  }
  PQconninfoFree(options);
  return "postgresql://" + (user.empty() ? "" : user + "@") + host +
         (port.empty() ? "" : ":" + port) + "/" + dbname;
}

std::unique_ptr<Engine> open_postgres(const std::string& address, std::source_location where) {
  const ConnectLimits limits = connect_limits_for(address);
  std::vector<const char*> keys, values;
  for (const auto& [key, value] : limits.parameters) {
    keys.push_back(key.c_str());
    values.push_back(value.c_str());
  }
  // Last, so that what the address names itself replaces the limits above.
  keys.push_back("dbname");
  values.push_back(address.c_str());
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* raw = PQconnectdbParams(keys.data(), values.data(), 1);
  auto engine = std::make_unique<PgEngine>(raw, address);
  if (!raw || PQstatus(raw) != CONNECTION_OK) {
    std::string message = raw ? PQerrorMessage(raw) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    throw DbError(number_of(kConnectionFailure),
                  "cannot connect to the database " + shown_address(address) + ": " + message +
                      " (SQLSTATE " + kConnectionFailure + ")",
                  where);
  }
  PQsetNoticeProcessor(raw, ignore_notice, nullptr);
  if (PQsetClientEncoding(raw, "UTF8") != 0)
    throw DbError(number_of(kConnectionFailure), "the server does not take UTF-8 text", where);
  if (!limits.session_settings.empty()) {
    const ResultPtr r(PQexec(raw, limits.session_settings.c_str()));
    if (!succeeded(r.get())) throw error_of(raw, r.get(), where);
  }
  return engine;
}

}  // namespace orvo::store
