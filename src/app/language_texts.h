// The language files a new instance starts with: "en" and "zh-CN", each with
// every key the engine looks up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::app {

// The language codes that have built-in texts.
std::vector<std::string> builtin_languages();

// The XML of a built-in language file; throws for an unknown code.
std::string language_file_xml(std::string_view code);

}  // namespace orvo::app
