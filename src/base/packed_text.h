// A list of texts packed into one text and back, for a database column that
// keeps a list (a session's values, the output of a piece of work).
//
// Each text is written as its length in decimal, ":", and its bytes, so any
// byte may occur in the texts. `unpack` takes only what `pack` writes: any
// other text throws `Failure`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::text {

std::string pack(const std::vector<std::string>& texts);
std::vector<std::string> unpack(std::string_view packed);

}  // namespace orvo::text
