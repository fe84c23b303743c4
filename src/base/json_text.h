// Text as a JSON string literal, for answers that scripts read.
//
// The literal is valid JSON whatever the input: quotes, backslashes and
// control characters become escapes, and so do "<", ">", "&", U+2028 and
// U+2029, so that the text ends no script or markup it might be put in.
// Bytes that are not UTF-8 each become U+FFFD. Other text passes as it is.
#pragma once

#include <string>
#include <string_view>

namespace orvo::text {

// `s` in double quotes, escaped as above.
std::string json_string(std::string_view s);

}  // namespace orvo::text
