/*
 * Collects a page's texts once, at construction, and then serves them singly, with values filled
 * in, or all together as a template object. Only names in the built-in list are loaded.
 */
#include "front/page_texts.h"

#include "base/text.h"
#include "publish/language_file.h"

namespace orvo::front {

PageTexts::PageTexts(const std::vector<BuiltinText>& builtins, std::string_view prefix,
                     const std::filesystem::path& language_file, std::string_view language) {
  const bool chinese = text::to_lower(language).starts_with("zh");
  publish::LanguageFile file;
  // After the first exception the file is not tried again; texts found before it are kept, and the
  // remaining names get their built-in words.
  bool readable = true;
  for (const BuiltinText& builtin : builtins) {
    std::string value = chinese ? builtin.zh : builtin.en;
    if (readable) {
      try {
        if (auto found = file.text(language_file, std::string(prefix) + builtin.name))
          value = std::move(*found);
      } catch (const std::exception&) {
        readable = false;  // the built-in texts stand in for the whole file
      }
    }
    texts_.emplace(builtin.name, std::move(value));
  }
}

std::string PageTexts::operator()(std::string_view name) const {
  const auto found = texts_.find(name);
  return found == texts_.end() ? std::string(name) : found->second;
}

std::string PageTexts::format(std::string_view name,
                              std::initializer_list<std::string> values) const {
  const std::string templ = (*this)(name);
  const std::vector<std::string> parts(values);
  std::string out;
  // One scan of the text: a value that holds "%2" is not filled in again.
  for (size_t i = 0; i < templ.size(); ++i) {
    // For "%2" the digit gives '2' - '1' = 1, the second value. Characters below '1', as in "%0",
    // wrap to a huge index, and a final "%" gets `parts.size()`; both fail the range test and are
    // copied literally.
    const size_t n = i + 1 < templ.size() ? static_cast<size_t>(templ[i + 1] - '1') : parts.size();
    if (templ[i] == '%' && n < parts.size()) {
      out += parts[n];
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

View PageTexts::view() const {
  View v;
  for (const auto& [name, value] : texts_) v.set(name, value);
  return v;
}

}  // namespace orvo::front
