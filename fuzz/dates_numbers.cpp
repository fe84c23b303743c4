// Dates and numbers typed into forms and templates. Whatever is accepted is
// written the way the parser's contract says, and means what it says: a date
// that exists, a finite number, a count held within its bounds.
#include <re2/re2.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/date_text.h"
#include "base/text.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;

// The written forms the parsers promise to accept, blanks around allowed.
#define BLANKS "[ \\t\\r\\n]*"
#define TIME_OF_DAY "( " BLANKS "[0-9]{1,4}:[0-9]{1,4}(:[0-9]{1,4})?)?"
const RE2 kDashDate(BLANKS "[0-9]{1,4}-[0-9]{1,4}-[0-9]{1,4}" TIME_OF_DAY BLANKS);
const RE2 kSlashDate(BLANKS "[0-9]{1,4}/[0-9]{1,4}/[0-9]{1,4}" TIME_OF_DAY BLANKS);
const RE2 kInteger(BLANKS "[+-]?[0-9]+" BLANKS);
const RE2 kDecimal(BLANKS "[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?" BLANKS);

void check_date(const std::string& text) {
  const auto parsed = orvo::parse_date_text(text);
  if (!parsed) return;
  expect(RE2::FullMatch(text, kDashDate) || RE2::FullMatch(text, kSlashDate),
         "an accepted date is written as Y-M-D or Y/M/D with an optional H:M[:S]");
  const orvo::LocalTime& t = parsed->time;
  expect(t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31,
         "an accepted date has its parts in range");
  expect(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
             t.second <= 59,
         "an accepted time of day has its parts in range");
  const auto again = orvo::parse_date_text(orvo::general_date(t));
  expect(again && again->time == t && again->has_time,
         "the general date text of an accepted date reads back as the same date");
}

void check_integer(const std::string& text) {
  const auto parsed = orvo::text::parse_integer(text);
  if (!parsed) return;
  expect(RE2::FullMatch(text, kInteger), "an accepted integer is one sign and digits");
  expect(orvo::text::parse_integer(std::to_string(*parsed)) == parsed,
         "an accepted integer reads back from its decimal text");
}

void check_number(const std::string& text, long lo, long hi) {
  const auto parsed = orvo::text::parse_number(text);
  if (!parsed) return;
  expect(RE2::FullMatch(text, kDecimal), "an accepted number is a decimal");
  expect(std::isfinite(*parsed), "an accepted number is finite");
  const long clamped = orvo::text::clamp_to_long(*parsed, lo, hi);
  expect(clamped >= lo && clamped <= hi, "a clamped number is within its bounds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_date(text);
  check_integer(text);
  // Bounds from the text's own length, so that narrow ranges occur too.
  const long lo = -static_cast<long>(size % 7), hi = static_cast<long>(size % 5);
  check_number(text, lo, hi);
  check_number(text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
  return 0;
}
