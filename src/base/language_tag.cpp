/*
 * Finds a language tag in two steps: a table lookup of the trimmed, lower-cased code, then a check
 * of the code's own subtags. A code that passes is joined again with hyphens in the usual letter
 * case; one that fails gives the fallback. The check covers only the shape, so an unknown language
 * can pass.
 */
#include "base/language_tag.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace orvo {

namespace {

constexpr std::string_view kFallback = "en";

struct Named {
  std::string_view name;  // lower case
  std::string_view tag;
};

constexpr Named kNamed[] = {
    {"english", "en"},  {"chinese", "zh-CN"}, {"gb", "zh-CN"},      {"gb2312", "zh-CN"},
    {"gbk", "zh-CN"},   {"chs", "zh-CN"},     {"big5", "zh-TW"},    {"cht", "zh-TW"},
    {"japanese", "ja"}, {"korean", "ko"},     {"french", "fr"},     {"german", "de"},
    {"spanish", "es"},  {"russian", "ru"},    {"portuguese", "pt"}, {"italian", "it"},
};

bool all_of(std::string_view s, bool (*is)(char)) {
  // Empty text fails, which is what rejects a doubled or trailing separator, as in "en-".
  return !s.empty() && std::all_of(s.begin(), s.end(), is);
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_alnum(char c) {
  return is_alpha(c) || (c >= '0' && c <= '9');
}

std::vector<std::string> subtags_of(std::string_view code) {
  // Starts with one part, so that parts[0] exists even for an empty code.
  std::vector<std::string> parts(1);
  for (char c : code) {
    if (c == '-' || c == '_')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// The usual letter case: language lower, script title, region upper.
std::string cased(std::vector<std::string> parts) {
  std::string tag;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string p = text::to_lower(parts[i]);
    // After the first part, two letters count as a region and four as a script: "ZH_hant_tw"
    // becomes "zh-Hant-TW".
    if (i > 0 && p.size() == 2 && all_of(p, is_alpha))
      for (char& c : p) c = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && p.size() == 4 && all_of(p, is_alpha)) p[0] = static_cast<char>(p[0] - 'a' + 'A');
    tag += (i ? "-" : "") + p;
  }
  return tag;
}

}  // namespace

std::string language_tag(std::string_view language_code) {
  const std::string lower = text::to_lower(text::trim(language_code));
  // The table goes first, since "gb", "gbk", "chs" and "cht" would pass the check below as
  // languages of their own.
  for (const Named& n : kNamed)
    if (lower == n.name) return std::string(n.tag);
  const std::vector<std::string> parts = subtags_of(text::trim(language_code));
  // A primary language subtag of two or three letters, then subtags of one to eight.
  const bool primary = parts[0].size() >= 2 && parts[0].size() <= 3 && all_of(parts[0], is_alpha);
  const bool rest = std::all_of(parts.begin() + 1, parts.end(), [](const std::string& p) {
    return p.size() <= 8 && all_of(p, is_alnum);
  });
  return primary && rest ? cased(parts) : std::string(kFallback);
}

}  // namespace orvo
