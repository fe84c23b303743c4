// One field value as the database gives it or takes it: null, an integer, a
// real number or a text. Null is kept apart from the empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvo::store {

class Value {
 public:
  Value() = default;  // null
  Value(std::nullopt_t) {}
  Value(std::int64_t v) : data_(v) {}
  Value(int v) : data_(static_cast<std::int64_t>(v)) {}
  Value(long long v) : data_(static_cast<std::int64_t>(v)) {}
  Value(unsigned v) : data_(static_cast<std::int64_t>(v)) {}
  Value(double v) : data_(v) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(std::string_view v) : data_(std::string(v)) {}
  Value(const char* v) : data_(std::string(v)) {}

  // Yes/no columns are stored as -1 (true) and 0 (false).
  static Value yes_no(bool v) { return Value(v ? -1 : 0); }

  bool is_null() const { return std::holds_alternative<std::monostate>(data_); }
  bool is_integer() const { return std::holds_alternative<std::int64_t>(data_); }
  bool is_real() const { return std::holds_alternative<double>(data_); }
  bool is_text() const { return std::holds_alternative<std::string>(data_); }

  // The number held by a real value (0 for any other kind).
  double real() const { return is_real() ? std::get<double>(data_) : 0.0; }

  // The value as text: "" for null, decimal digits for numbers.
  std::string text() const;

  // The value as a whole number; null is 0. Throws when a text is not a number.
  std::int64_t integer(std::source_location where = std::source_location::current()) const;

  // Yes/no reading: any non-zero number is true, and so is the text "True" in
  // any letter case; null, 0 and "False" are false.
  bool truth(std::source_location where = std::source_location::current()) const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string> data_;
};

// The values bound to a statement's "?" placeholders, in their order.
using Params = std::vector<Value>;

}  // namespace orvo::store
