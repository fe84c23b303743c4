#include "site/plain_name.h"

#include <cstdio>

#include "base/text.h"
#include "site/addresses.h"
#include "site/site_paths.h"
#include "store/categories.h"

namespace orvo::site {

namespace {

bool control_byte(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
bool c1_control_at(std::string_view s, size_t i) {
  return static_cast<unsigned char>(s[i]) == 0xc2 && i + 1 < s.size() &&
         static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(s[i + 1]) <= 0x9f;
}

// The value as the error line and the event log can show it: controls and
// the characters that mean something in the page as \xNN, and not too long.
std::string shown(std::string_view name) {
  constexpr size_t kMost = 120;
  std::string out;
  for (const char ch : name.substr(0, kMost)) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (control_byte(c) || std::string_view("<>&\"'").find(ch) != std::string_view::npos) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  if (name.size() > kMost) out += "...";
  return out;
}

}  // namespace

bool plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\' || control_byte(c) || c1_control_at(name, i)) return false;
  }
  return true;
}

UnsafeName::UnsafeName(std::string_view what, std::string_view name, std::source_location where)
    : Failure(failure_number::kInvalidArgument,
              std::string(what) + " '" + shown(name) + "' is not a plain name", where) {}

const std::string& checked(const std::string& name, std::string_view what,
                           std::source_location where) {
  if (!plain_name(name)) throw UnsafeName(what, name, where);
  return name;
}

bool real_chain(store::Database& db, std::string_view chain, std::source_location where) {
  const std::vector<std::string> ids = split_chain(chain);
  store::Cursor row = store::categories::identity(db, ids.back(), where);
  if (row.eof()) return false;
  // Rebuilt from the stored ID, so that " 17" or "017" cannot pass for 17.
  return category_chain(row.field("CategoryParent", where).text(),
                        row.field("CategoryID", where).text()) == chain;
}

bool plain_folder(store::Database& db, const std::vector<std::string>& chain,
                  std::source_location where) {
  CategoryLookup categories(db);
  const CategoryRow* last = nullptr;
  for (const std::string& id : chain) {
    last = &categories.row(id, where);
    if (!plain_name(last->path)) return false;
  }
  return last && plain_name(last->ext);
}

}  // namespace orvo::site
