/*
 * Checks where the console's texts come from: the language file first, then the built-in text of
 * the given language, and last the name itself. Further tests cover filling numbered places and
 * keep the built-in table in step with the language files generated by the app.
 */
#include "console/frame/texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/language_texts.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(ConsoleTexts, TheLanguageFileSaysElseTheBuiltInTextsStandIn) {
  TempDir dir;
  const auto file = dir.path() / "en";
  // Keys in the file carry the prefix console_, which callers leave out: "Home" finds
  // console_Home.
  write_file(file,
             "<l><t><console_Home>Start</console_Home><console_New>[b]</console_New></t></l>");
  const Texts texts(file, "en");
  EXPECT_EQ(texts("Home"), "Start");
  EXPECT_EQ(texts("New"), "[b]");  // plain text: the templates escape it
  EXPECT_EQ(texts("LogIn"), "Log in");
  EXPECT_EQ(texts("NoSuchText"), "NoSuchText");

  const Texts chinese(dir.path() / "missing", "zh-CN");
  EXPECT_EQ(chinese("LogIn"), "登录");
  // A file that does not parse counts like a missing one: the built-in texts are used and nothing
  // is thrown.
  write_file(dir.path() / "broken", "<l><t>");
  EXPECT_EQ(Texts(dir.path() / "broken", "en")("LogIn"), "Log in");
}

TEST(ConsoleTexts, FormatFillsEachPlaceOnce) {
  TempDir dir;
  write_file(dir.path() / "en",
             "<l><t><console_ListSummary>%2 of %3, %1 in all %4</console_ListSummary></t></l>");
  const Texts texts(dir.path() / "en", "en");
  // The value for %1 is itself "%2" and must stay so. Replacing one place after the other would
  // turn it into "b". %4 has no value and is left as written.
  EXPECT_EQ(texts.format("ListSummary", {"%2", "b", "c"}), "b of c, %2 in all %4");
}

TEST(ConsoleTexts, EveryBuiltInLanguageFileHoldsEveryConsoleText) {
  TempDir dir;
  for (const std::string& code : app::builtin_languages()) {
    const std::string xml = app::language_file_xml(code);
    write_file(dir.path() / code, xml);
    for (const BuiltinText& t : builtin_texts()) {
      // The closing > is part of the search, so a longer key that merely begins with this name
      // does not count as a match.
      EXPECT_NE(xml.find("<console_" + std::string(t.name) + ">"), std::string::npos)
          << code << " " << t.name;
      EXPECT_FALSE(std::string(t.en).empty() || std::string(t.zh).empty()) << t.name;
    }
    const Texts texts(dir.path() / code, code);
    // Every code but "en" is expected to show the Chinese text, so adding another built-in
    // language means changing this line.
    EXPECT_EQ(texts("LogIn"), code == "en" ? "Log in" : "登录");
  }
}

// Each name once: the language file would hold the key twice, and of two
// texts under one name only the first is ever shown.
TEST(ConsoleTexts, EveryNameIsGivenOnce) {
  std::set<std::string> seen;
  for (const BuiltinText& t : builtin_texts()) EXPECT_TRUE(seen.insert(t.name).second) << t.name;
}

}  // namespace
}  // namespace orvo::console
