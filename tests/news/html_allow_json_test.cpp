// The allow-list as the editor's paste cleaner gets it: the lists the
// server's cleaner decides by, every name once, as JSON.
#include "news/html_allow_json.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <set>
#include <string>
#include <vector>

#include "news/html_allow.h"

namespace orvo::testing {
namespace {

// The names of the JSON array `key` (plain names: no escapes to read).
std::vector<std::string> names_of(const std::string& json, const std::string& key) {
  std::string list;
  // Takes the text between the brackets up to the first "]", with no space allowed after the
  // colon. If the key is missing the failure is recorded and the list stays empty, so the caller
  // goes on with no names.
  EXPECT_TRUE(RE2::PartialMatch(json, "\"" + key + "\":\\[([^\\]]*)\\]", &list))
      << key << " is missing from " << json;
  std::vector<std::string> names;
  static const RE2 kName("\"([a-z0-9-]+)\"");
  // FindAndConsume moves rest past each match, which ends the loop after the last name. The piece
  // points into list, so list must stay alive and unchanged meanwhile.
  re2::StringPiece rest(list);
  for (std::string name; RE2::FindAndConsume(&rest, kName, &name);) names.push_back(name);
  return names;
}

TEST(HtmlAllowJson, ListsWhatTheCleanerDecidesBy) {
  const std::string json = news::allow_list_json();
  ASSERT_EQ(json.front(), '{');
  ASSERT_EQ(json.back(), '}');
  const std::vector<std::string> keep = names_of(json, "keep"), drop = names_of(json, "drop"),
                                 attributes = names_of(json, "attributes"),
                                 addresses = names_of(json, "addresses");
  // These loops check one direction: whatever the JSON lists, the cleaner judges the same way. The
  // samples further down check the other.
  for (const std::string& name : keep)
    EXPECT_EQ(news::element_rule(name), news::ElementRule::kKeep) << name;
  for (const std::string& name : drop)
    EXPECT_EQ(news::element_rule(name), news::ElementRule::kDrop) << name;
  for (const std::string& name : attributes)
    EXPECT_TRUE(news::attribute_allowed("p", name, "plain", {})) << name;
  // For these names the value decides: the same attribute passes with an https address and is
  // refused with a script one.
  for (const std::string& name : addresses) {
    EXPECT_TRUE(news::attribute_allowed("a", name, "https://news.example/", {})) << name;
    EXPECT_FALSE(news::attribute_allowed("a", name, "javascript:alert(1)", {})) << name;
  }
  // "o:p" stands for the third rule: an element to unwrap is in neither list, so both kept and
  // dropped must be false for it.
  const struct {
    const char* element;
    news::ElementRule rule;
  } kSome[] = {{"table", news::ElementRule::kKeep},
               {"h2", news::ElementRule::kKeep},
               {"script", news::ElementRule::kDrop},
               {"o:p", news::ElementRule::kUnwrap}};
  for (const auto& some : kSome) {
    const bool kept = std::set<std::string>(keep.begin(), keep.end()).count(some.element) > 0;
    const bool dropped = std::set<std::string>(drop.begin(), drop.end()).count(some.element) > 0;
    EXPECT_EQ(kept, some.rule == news::ElementRule::kKeep) << some.element;
    EXPECT_EQ(dropped, some.rule == news::ElementRule::kDrop) << some.element;
  }
  // A set drops repeats, so the sizes agree only if every attribute is listed once.
  EXPECT_EQ(names_of(json, "attributes").size(),
            std::set<std::string>(attributes.begin(), attributes.end()).size());
}

TEST(HtmlAllowJson, NamesNoAttributeTheCleanerRefuses) {
  const std::vector<std::string> attributes = names_of(news::allow_list_json(), "attributes");
  const std::set<std::string> listed(attributes.begin(), attributes.end());
  // The value "x" is harmless, so the refusal rests on the name. Each name is tested on both
  // sides: absent from the JSON and refused by the cleaner.
  for (const char* refused : {"onclick", "onerror", "formaction", "srcdoc", "xmlns"}) {
    EXPECT_EQ(listed.count(refused), 0u) << refused;
    EXPECT_FALSE(news::attribute_allowed("p", refused, "x", {})) << refused;
  }
}

}  // namespace
}  // namespace orvo::testing
