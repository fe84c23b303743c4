// The date tags of article and review pages.
#pragma once

#include <string>

#include "base/clock.h"

namespace orvo::pages {

// "[qx:year]", "[qx:month]", "[qx:day]", "[qx:hour]", "[qx:minute]" and
// "[qx:second]" replaced by the parts of `t` as decimal numbers without
// leading zeros, and "[qx:datetime]" by the date and time zero-padded,
// "2027-01-03 14:05" (also a valid HTML `datetime` value); tags match
// exactly, or in any letter case with `ignore_case`.
std::string fill_date_tags(std::string text, const LocalTime& t, bool ignore_case = false);

}  // namespace orvo::pages
