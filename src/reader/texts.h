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

#include "front/page_texts.h"
#include "reader/view.h"

namespace orvo::reader {

using front::BuiltinText;

// Every text the public scripts use, in the order the language files list them.
const std::vector<BuiltinText>& builtin_texts();

inline constexpr std::string_view kKeyPrefix = "reader_";

// A text by name with the value of its "%1" ("" for none), for code that
// decides what to say before the texts are at hand.
struct Message {
  std::string name;
  std::string value;
};

// The public scripts' words: keys "reader_Name" of the language file.
class Texts : public front::PageTexts {
 public:
  Texts(const std::filesystem::path& language_file, std::string_view language);

  using PageTexts::operator();
  // The text with its first "%1" replaced by the message's value.
  std::string operator()(const Message& message) const;
  // The site's language code ("en", "zh-CN"), for the pages' `lang`.
  const std::string& language() const { return language_; }

 private:
  std::string language_;
};

}  // namespace orvo::reader
