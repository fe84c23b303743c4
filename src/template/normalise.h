// Tag normalisation: every word of the tag vocabulary, written in any letter
// case anywhere in a text, rewritten in its canonical form ("[QX:Title]"
// becomes "[qx:title]"), so that later steps can look for one spelling only.
//
// Only the case of ASCII letters changes: the length and every other
// character stay, and normalising twice gives the same text as once.
#pragma once

#include <string>
#include <string_view>

namespace orvo::tmpl {

// Every occurrence of `word` in `text`, letters compared without regard to
// ASCII case, replaced by `replacement`, scanning from the left.
std::string repchar(std::string_view text, std::string_view word, std::string_view replacement);

// `text` with the 54 vocabulary entries applied in table order.
std::string crul(std::string_view text);

}  // namespace orvo::tmpl
