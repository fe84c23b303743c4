// The console's texts: keys "console_<Name>" of the site's language files,
// with built-in English and Chinese texts for files that lack them (a site
// made before the console had them). Texts are plain text: the templates
// escape them; "%1", "%2" stand for the values `format` puts in.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame/view.h"
#include "front/page_texts.h"

namespace orvo::console {

using front::BuiltinText;

// Every text the console uses, in the order the language files list them.
const std::vector<BuiltinText>& builtin_texts();

inline constexpr std::string_view kKeyPrefix = "console_";

// The console's words: keys "console_Name" of the language file.
class Texts : public front::PageTexts {
 public:
  Texts(const std::filesystem::path& language_file, std::string_view language);
};

}  // namespace orvo::console
