#include "console/articles/revision_form.h"

#include <map>

#include "base/text.h"
#include "host/form_reader.h"

namespace orvo::console {

namespace {

// The kept columns by name, without regard to letter case.
struct KeptFields {
  std::map<std::string, std::string> by_name;
  explicit KeptFields(const std::string& urlencoded) {
    for (auto& [name, value] : host::parse_urlencoded(urlencoded))
      by_name.emplace(text::to_lower(name), std::move(value));
  }
  std::string operator()(const char* name) const {
    const auto found = by_name.find(text::to_lower(name));
    return found == by_name.end() ? std::string() : found->second;
  }
};

// A yes/no column as stored: -1 (or any number but 0) is yes.
bool stored_yes(const std::string& value) {
  const auto n = text::parse_integer(value);
  return n ? *n != 0 : text::to_lower(value) == "true";
}

}  // namespace

ArticleForm revision_form(const ArticleForm& current, const store::Cursor& revision) {
  const KeptFields kept(revision.field("Fields").text());
  ArticleForm f = current;
  // The title and the body have columns of their own in the kept row.
  fill_from_columns(f, [&](const char* name) {
    const std::string_view column = name;
    return column == "Title" || column == "Content" ? revision.field(name).text() : kept(name);
  });
  f.recommended = stored_yes(kept("Recommend"));
  f.not_page = false;
  return f;
}

}  // namespace orvo::console
