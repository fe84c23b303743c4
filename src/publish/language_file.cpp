/*
 * Looks up one text by its key in an XML file and holds the parsed document between calls. The
 * look-up first has load bring the document up to date, and load either leaves doc_ set or throws,
 * which is why text uses it without a test.
 */
#include "publish/language_file.h"

#include <pugixml.hpp>

#include "base/failure.h"

namespace orvo::publish {

namespace {

// The text content of an element: all text below it, in document order.
std::string text_content(const pugi::xml_node& node) {
  // Goes down into nested elements, so "a<b>c</b>d" gives "acd"; other node types, such as
  // comments, add nothing.
  std::string out;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      out += child.value();
    else if (child.type() == pugi::node_element)
      out += text_content(child);
  }
  return out;
}

}  // namespace

LanguageFile::LanguageFile() = default;
LanguageFile::~LanguageFile() = default;
LanguageFile::LanguageFile(LanguageFile&&) noexcept = default;
LanguageFile& LanguageFile::operator=(LanguageFile&&) noexcept = default;

void LanguageFile::load(const std::filesystem::path& file, std::source_location where) {
  std::error_code ec;
  const auto mtime = std::filesystem::last_write_time(file, ec);
  // Asked only when the time was read, since a success here would clear the first error from ec.
  const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  if (ec) {
    doc_.reset();
    throw Failure(failure_number::kFileStore,
                  "language file " + file.string() + " cannot be read: " + ec.message(), where);
  }
  if (doc_ && file == path_ && mtime == mtime_ && size == size_) return;

  // The time and size were taken before this parse, so a file changed in between no longer matches
  // them and is parsed again on the next look-up.
  auto doc = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result parsed = doc->load_file(file.c_str());
  if (!parsed) {
    doc_.reset();
    throw Failure(parsed.status == pugi::status_file_not_found ? failure_number::kFileStore
                                                               : failure_number::kInvalidArgument,
                  "language file " + file.string() + ": " + parsed.description() + " at offset " +
                      std::to_string(parsed.offset),
                  where);
  }
  doc_ = std::move(doc);
  path_ = file;
  mtime_ = mtime;
  size_ = size;
}

std::optional<std::string> LanguageFile::text(const std::filesystem::path& file,
                                              std::string_view key, std::source_location where) {
  load(file, where);
  const pugi::xml_node table = doc_->document_element().first_child();
  if (!table) return std::nullopt;
  // The first element of that name wins, and an empty one gives an empty string, not nullopt.
  const pugi::xml_node entry = table.child(std::string(key).c_str());
  if (!entry) return std::nullopt;
  return text_content(entry);
}

}  // namespace orvo::publish
