// The words of pages that come from templates (the console's, the public
// scripts'): each a key of the site's language file ("<prefix>Name"), with
// built-in English and Chinese for a key the file lacks.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/view.h"

namespace orvo::front {

struct BuiltinText {
  const char* name;  // the key without its prefix
  const char* en;
  const char* zh;  // zh-CN
};

class PageTexts {
 public:
  // The texts of `language` from `language_file` (keys `prefix` + name),
  // falling back to `builtins` (Chinese for codes that begin with "zh",
  // else English). A missing or broken file gives the built-in texts.
  PageTexts(const std::vector<BuiltinText>& builtins, std::string_view prefix,
            const std::filesystem::path& language_file, std::string_view language);

  // The text of `name` (without the prefix); the name itself for an unknown one.
  std::string operator()(std::string_view name) const;
  // The text with "%1", "%2", ... replaced by `values` in order.
  std::string format(std::string_view name, std::initializer_list<std::string> values) const;
  // Every text as a template object, by name ("{{t.Home}}").
  View view() const;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace orvo::front
