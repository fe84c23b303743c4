// Text that compresses like a page of the site, and the decoders that read
// compressed bodies back in tests.
#pragma once

#include <string>
#include <string_view>

namespace orvo::testing {

// About `size` bytes of HTML-like text, varied enough not to collapse.
std::string page_text(size_t size);

// The bytes a gzip or br stream decodes to; throws when it is not one.
std::string gunzip(std::string_view gz);
std::string unbrotli(std::string_view br);

}  // namespace orvo::testing
