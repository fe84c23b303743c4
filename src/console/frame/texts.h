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

namespace orvo::console {

struct BuiltinText {
  const char* name;  // the key without "console_"
  const char* en;
  const char* zh;  // zh-CN
};

// Every text the console uses, in the order the language files list them.
const std::vector<BuiltinText>& builtin_texts();

inline constexpr std::string_view kKeyPrefix = "console_";

class Texts {
 public:
  // The texts of `language` from `language_file`, falling back to the
  // built-in ones (Chinese for codes that begin with "zh", else English).
  // A missing or broken file gives the built-in texts.
  Texts(const std::filesystem::path& language_file, std::string_view language);

  // The text of `name` (without the prefix); the name itself for an unknown one.
  std::string operator()(std::string_view name) const;
  // The text with "%1", "%2", ... replaced by `values` in order.
  std::string format(std::string_view name, std::initializer_list<std::string> values) const;
  // Every text as a template object, by name ("{{t.Home}}").
  View view() const;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvo::console
