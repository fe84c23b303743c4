// The public scripts' texts: keys "reader_<Name>" of the site's language
// files, with built-in English and Chinese texts for files that lack them (a
// site made before the scripts had them). Texts are plain text: the
// templates escape them; "%1" stands for the value a `Message` carries.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "reader/view.h"

namespace orvo::reader {

struct BuiltinText {
  const char* name;  // the key without "reader_"
  const char* en;
  const char* zh;  // zh-CN
};

// Every text the public scripts use, in the order the language files list them.
const std::vector<BuiltinText>& builtin_texts();

inline constexpr std::string_view kKeyPrefix = "reader_";

// A text by name with the value of its "%1" ("" for none), for code that
// decides what to say before the texts are at hand.
struct Message {
  std::string name;
  std::string value;
};

class Texts {
 public:
  // The texts of `language` from `language_file`, falling back to the
  // built-in ones (Chinese for codes that begin with "zh", else English).
  // A missing or broken file gives the built-in texts.
  Texts(const std::filesystem::path& language_file, std::string_view language);

  // The text of `name` (without the prefix); the name itself for an unknown one.
  std::string operator()(std::string_view name) const;
  // The text with "%1" replaced by the message's value.
  std::string operator()(const Message& message) const;
  // Every text as a template object, by name ("{{t.Back}}").
  View view() const;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvo::reader
