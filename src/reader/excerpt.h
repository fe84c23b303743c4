// Search results as readers see them: the text around the first word found,
// with every word found marked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::reader {

// `text` as HTML (escaped), with each occurrence of a term (ASCII letter case
// aside) in "<mark>" ... "</mark>".
std::string marked_html(std::string_view text, const std::vector<std::string>& terms);

// About `width` characters of `text` from a little before the first term
// found (from the start when none is), cut at whole characters, with "…"
// where text was left out; as `marked_html`.
std::string excerpt_html(std::string_view text, const std::vector<std::string>& terms,
                         size_t width = 200);

}  // namespace orvo::reader
