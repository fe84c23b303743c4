// The article HTML allow-list (news/html_allow.h) as JSON, for the console's
// editor, whose paste cleaner keeps what the server's cleaner keeps:
//   {"keep":[...],"drop":[...],"attributes":[...],"addresses":[...]}
// Elements on neither "keep" nor "drop" are unwrapped; "addresses" are the
// attributes whose value must be an http(s) or relative address.
#pragma once

#include <string>

namespace orvo::news {

std::string allow_list_json();

}  // namespace orvo::news
