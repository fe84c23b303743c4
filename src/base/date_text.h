// Dates written as text: "2005-3-1", "2005/03/01", "2005-03-01 09:30:05",
// "2005-3-1 8:00". The stored form is the general date text of clock.h.
#pragma once

#include <optional>
#include <string_view>

#include "base/clock.h"

namespace orvo {

struct DateText {
  LocalTime time;         // hour, minute and second are 0 without a time of day
  bool has_time = false;  // whether a time of day was written
};

// A calendar date with an optional time of day; nullopt for anything else,
// including days that do not exist (2005-2-30) and signed or out-of-range parts
// ("2005-03-01 -1:-5:-9", "24:00").
std::optional<DateText> parse_date_text(std::string_view text);

}  // namespace orvo
