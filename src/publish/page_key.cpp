/*
 * Converts page keys to their stored text and back, and ranks them for writing. All three
 * operations draw on the kKinds table, while text and parse also switch on the kind for the values
 * it carries. A new kind therefore needs a row in the table and a case in both switches, with the
 * same parts in the same order.
 */
#include "publish/page_key.h"

#include <vector>

namespace orvo::publish {

namespace {

struct KindName {
  PageKey::Kind kind;
  const char* name;
  int rank;
};

constexpr KindName kKinds[] = {
    {PageKey::Kind::kArticle, "article", 0},
    {PageKey::Kind::kReview, "review", 1},
    {PageKey::Kind::kCategory, "category", 2},
    {PageKey::Kind::kTopic, "topic", 2},
    {PageKey::Kind::kSiteIndex, "site-index", 3},
    {PageKey::Kind::kCategoryFeed, "category-feed", 4},
    {PageKey::Kind::kSiteFeed, "site-feed", 4},
    {PageKey::Kind::kSitemap, "sitemap", 5},
};

const KindName& of(PageKey::Kind kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k;
  // A kind without a row would pass here as an article, in name and in rank.
  return kKinds[0];  // every kind is in the table
}

// A decimal number in its one spelling: digits, no sign, no leading zero.
std::optional<std::int64_t> number(std::string_view s) {
  // Eighteen digits stay below the 64-bit limit of about 9.2 * 10^18, so the sum below cannot
  // overflow. "0" passes, "007" and an empty text do not.
  if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::int64_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A chain of category IDs: numbers joined by ",", at least one.
bool is_chain(std::string_view s) {
  for (;;) {
    const size_t comma = s.find(',');
    // With no comma left, substr takes the whole rest. "3,17" is checked as 3 and then 17; "3,"
    // leaves an empty last piece and is refused, as is an ID of 0.
    if (!number(s.substr(0, comma)) || number(s.substr(0, comma)) == 0) return false;
    if (comma == std::string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

// Gives at least one part, even for an empty text, so parse may read p[0] unchecked. A trailing
// colon adds an empty part: "sitemap:" has two and fails the count in parse.
std::vector<std::string_view> parts_of(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

}  // namespace

// The values are not checked here: an article key with id 0 gives "article:0", which parse
// refuses.
std::string PageKey::text() const {
  const std::string name = of(kind).name;
  switch (kind) {
    case Kind::kArticle:
    case Kind::kTopic:
      return name + ":" + std::to_string(id);
    case Kind::kReview:
      return name + ":" + std::to_string(id) + ":" + std::to_string(page);
    case Kind::kCategory:
      return name + ":" + chain + ":" + std::to_string(page);
    case Kind::kCategoryFeed:
      return name + ":" + chain;
    case Kind::kSiteIndex:
    case Kind::kSiteFeed:
    case Kind::kSitemap:
      break;
  }
  return name;
}

std::optional<PageKey> PageKey::parse(std::string_view text) {
  const std::vector<std::string_view> p = parts_of(text);
  const KindName* found = nullptr;
  for (const KindName& k : kKinds)
    if (p[0] == k.name) found = &k;
  if (!found) return std::nullopt;
  const auto positive = [](std::string_view s) -> std::optional<std::int64_t> {
    const auto n = number(s);
    return n && *n > 0 ? n : std::nullopt;
  };
  switch (found->kind) {
    case Kind::kArticle:
    case Kind::kTopic:
      if (p.size() != 2 || !positive(p[1])) return std::nullopt;
      return PageKey{found->kind, "", *positive(p[1]), 0};
    case Kind::kReview:
      if (p.size() != 3 || !positive(p[1]) || !positive(p[2])) return std::nullopt;
      return review(*positive(p[1]), *positive(p[2]));
    case Kind::kCategory:
      // The page goes through number, not positive, because 0 is the index page: "category:3,17:0"
      // is accepted where "review:12:0" is not.
      if (p.size() != 3 || !is_chain(p[1]) || !number(p[2])) return std::nullopt;
      return category(std::string(p[1]), *number(p[2]));
    case Kind::kCategoryFeed:
      if (p.size() != 2 || !is_chain(p[1])) return std::nullopt;
      return category_feed(std::string(p[1]));
    case Kind::kSiteIndex:
    case Kind::kSiteFeed:
    case Kind::kSitemap:
      break;
  }
  // The kinds that get here carry no values, so their text is the name alone.
  if (p.size() != 1) return std::nullopt;
  return PageKey{found->kind, "", 0, 0};
}

int PageKey::rank() const {
  return of(kind).rank;
}

}  // namespace orvo::publish
