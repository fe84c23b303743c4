// A bound on how deep markup nests, found without parsing it. The HTML5
// parser's work grows with the square of the depth (each start tag looks
// through every open element), so the cleaner parses only text whose depth
// is bounded.
//
// The estimate does not fall below a quarter of the depth a parser builds:
// it skips comments, raw text and quoted attribute values as the tokenizer
// does, counts every element but the void ones and those that a sibling
// closes (p, li, td, ...; at most three of them stand in a counted one, as a
// table's tbody, tr and td), and lets an end tag close only the element
// opened last, if it has that name.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvo::news {

// True when no element of `html` lies deeper than `deepest` by the estimate.
// Input is any bytes.
bool nesting_within(std::string_view html, std::size_t deepest);

}  // namespace orvo::news
