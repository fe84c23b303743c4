// Keys of rows as forms and addresses carry them (CategoryID, SpecialtyID,
// ReviewID, ...): a whole number from 1, written without sign, blanks or
// leading zeros, small enough for a 64-bit integer.
#pragma once

#include <string_view>

namespace orvo::console {

bool whole_id(std::string_view text);

}  // namespace orvo::console
