// Console templates write every value escaped, whatever kind it is and
// wherever it lands.
#include "console/frame/render.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "console/frame/embedded_files.h"

namespace orvo::console {
namespace {

// Holds all five characters that matter in HTML text and quoted attributes: < > " & and '. Each
// must appear as an entity in kEscaped.
constexpr const char* kHostile = "<script>alert('x')</script>\"&'";
constexpr const char* kEscaped =
    "&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;&quot;&amp;&apos;";

TEST(ConsoleRender, EveryKindOfValueIsEscapedWhereItLands) {
  View item = View().set("name", kHostile);
  // A few rows show more than escaping. A non-empty text opens its own section, and its name still
  // resolves inside it. A flag prints nothing itself but opens its section, hence "[]yes". Tags
  // inside a value are not parsed again: "{{> _foot}}" comes out as text with its > escaped, not
  // as the footer.
  const struct {
    const char* where;
    const char* templ;
    View view;
    std::string expected;
  } cases[] = {
      {"element text", "<p>{{v}}</p>", View().set("v", kHostile),
       std::string("<p>") + kEscaped + "</p>"},
      {"quoted attribute", "<input value=\"{{v}}\">", View().set("v", kHostile),
       std::string("<input value=\"") + kEscaped + "\">"},
      {"textarea", "<textarea>{{v}}</textarea>", View().set("v", "</textarea><b>"),
       "<textarea>&lt;/textarea&gt;&lt;b&gt;</textarea>"},
      {"member of an object", "{{o.v}}", View().set("o", View().set("v", kHostile)), kEscaped},
      {"item of a list", "{{#l}}[{{name}}]{{/l}}",
       View().set("l", View::list().add(item).add(item)),
       std::string("[") + kEscaped + "][" + kEscaped + "]"},
      {"text shown by its own section", "{{#v}}{{v}}{{/v}}", View().set("v", kHostile), kEscaped},
      {"number", "{{n}}", View().set("n", -42L), "-42"},
      {"flag", "[{{f}}]{{#f}}yes{{/f}}", View().set("f", true), "[]yes"},
      {"template tags in a value stay text", "{{v}}", View().set("v", "{{w}}{{> _foot}}"),
       "{{w}}{{&gt; _foot}}"},
      {"non-ASCII text as it is", "{{v}}", View().set("v", "新闻 ü"), "新闻 ü"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_text(c.templ, c.view), c.expected) << c.where;
}

TEST(ConsoleRender, EmptyTextsAndListsAreFalseInSections) {
  const View view = View().set("empty", "").set("none", View::list()).set("off", false);
  // Empty text, empty list, false and a missing name must all act alike. Each has its own letter,
  // so a wrong result tells which one failed: a "b" here would mean the empty list opened its
  // section.
  EXPECT_EQ(
      render_text(
          "{{#empty}}a{{/empty}}{{#none}}b{{/none}}{{#off}}c{{/off}}{{#missing}}d{{/missing}}",
          view),
      "");
  EXPECT_EQ(
      render_text(
          "{{^empty}}a{{/empty}}{{^none}}b{{/none}}{{^off}}c{{/off}}{{^missing}}d{{/missing}}",
          view),
      "abcd");
}

// A partial is looked up among the values too; a value of a partial's name
// would be parsed as a template, so no value may take one.
TEST(ConsoleRender, AValueCannotTakeTheNameOfATemplate) {
  EXPECT_THROW(render_text("{{> _foot}}", View().set("_foot", "{{#x}}")), Failure);
  // An unknown page name and a section left open must raise Failure, not yield an empty or partial
  // page.
  EXPECT_THROW(render("no-such-page", View()), Failure);
  EXPECT_THROW(render_text("{{#open}}", View()), Failure);
}

TEST(ConsoleRender, TemplatesIncludeEachOtherAndParse) {
  EXPECT_NE(render_text("{{> _foot}}", View()).find("</html>"), std::string::npos);
  // Tries every embedded template, so a newly added one is covered without touching this test.
  // Other embedded files are skipped. The 9 is the length of ".mustache", as render takes the name
  // without its suffix. An empty View is enough, since missing names are no error.
  for (const auto& [file, text] : embedded_files()) {
    if (!file.ends_with(".mustache")) continue;
    EXPECT_NO_THROW(render(std::string(file.substr(0, file.size() - 9)), View())) << file;
  }
}

// Browsers ignore leading blanks and letter case in a scheme, so comparing the raw start of the
// text with "javascript:" would miss the second case. Ordinary web addresses and site paths must
// come back unchanged, query included.
TEST(ConsoleRender, LinksThatRunCodeBecomeHarmless) {
  EXPECT_EQ(safe_link("javascript:alert(1)"), "#");
  EXPECT_EQ(safe_link(" JavaScript:alert(1)"), "#");
  EXPECT_EQ(safe_link("data:text/html,x"), "#");
  EXPECT_EQ(safe_link("http://news.example/a.htm"), "http://news.example/a.htm");
  EXPECT_EQ(safe_link("/admin/news/NewsAdd.asp?NewsID=3"), "/admin/news/NewsAdd.asp?NewsID=3");
}

}  // namespace
}  // namespace orvo::console
