// The readable text of an HTML fragment, for messages shown as text and for
// the search index of article bodies.
#pragma once

#include <string>
#include <string_view>

namespace orvo::text {

// Tags dropped (each leaves a space), the common entities read, runs of white
// space made one space, the ends trimmed. Any bytes are taken; UTF-8 passes.
std::string text_of_html(std::string_view html);

}  // namespace orvo::text
