// Language files: XML documents whose root's first child holds one element per
// text, named by its key.
//
// `LanguageFile` keeps the last file it parsed and parses again only when the
// file's size or modification time has changed, so an edited file takes
// effect on the next look-up while a page full of look-ups reads it once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace orvo::publish {

class LanguageFile {
 public:
  LanguageFile();
  ~LanguageFile();
  LanguageFile(LanguageFile&&) noexcept;
  LanguageFile& operator=(LanguageFile&&) noexcept;

  // The raw text of `key` in the file, or nullopt when the table has no such
  // element (or there is no table). Throws `Failure` when the file is missing
  // or not well-formed XML.
  std::optional<std::string> text(const std::filesystem::path& file, std::string_view key,
                                  std::source_location where = std::source_location::current());

 private:
  void load(const std::filesystem::path& file, std::source_location where);

  std::filesystem::path path_;
  std::filesystem::file_time_type mtime_{};
  std::uintmax_t size_ = 0;
  std::unique_ptr<pugi::xml_document> doc_;
};

}  // namespace orvo::publish
