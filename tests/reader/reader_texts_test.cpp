// The public scripts' words: from the site's language file, else built in,
// on the notice and search pages as readers get them.
#include <gtest/gtest.h>

#include "app/language_texts.h"
#include "reader/reader_site.h"
#include "reader/search_templet.h"
#include "reader/texts.h"
#include "support/site_fixture.h"

namespace orvo::reader {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(ReaderTexts, TheLanguageFileSaysElseTheBuiltInTextsStandIn) {
  TempDir dir;
  // Only two texts are in the file, so one lookup can show each step: "Back" comes from the file,
  // "Next" from the built-in texts, and an unknown name comes back as itself.
  write_file(dir.path() / "en",
             "<l><t><reader_Back>Return</reader_Back><reader_Matches>%1 hits (%1)</reader_Matches>"
             "</t></l>");
  const Texts texts(dir.path() / "en", "en");
  EXPECT_EQ(texts("Back"), "Return");
  EXPECT_EQ(texts("Next"), "Next");
  EXPECT_EQ(texts("NoSuchText"), "NoSuchText");
  // The value put in is itself "%1", so filling that searched its own output again would find the
  // place anew.
  EXPECT_EQ(texts(Message{"Matches", "%1"}), "%1 hits (%1)") << "one place filled, once";
  // With no file to read, the language code alone picks the built-in text.
  EXPECT_EQ(Texts(dir.path() / "missing", "zh-CN")("Back"), "返回");
  // Unclosed tags make the file unreadable as XML, which must end in the built-in texts just as a
  // missing file does.
  write_file(dir.path() / "broken", "<l><t>");
  EXPECT_EQ(Texts(dir.path() / "broken", "en")("Back"), "Back");
}

TEST(ReaderTexts, EveryBuiltInLanguageFileHoldsEveryReaderText) {
  TempDir dir;
  for (const std::string& code : app::builtin_languages()) {
    const std::string xml = app::language_file_xml(code);
    write_file(dir.path() / code, xml);
    // The XML is searched directly because a lookup through Texts would hide a gap: a name absent
    // from the file is answered from the built-in table. A text added to that table must therefore
    // also reach each language file.
    for (const BuiltinText& t : builtin_texts()) {
      EXPECT_NE(xml.find("<reader_" + std::string(t.name) + ">"), std::string::npos)
          << code << " " << t.name;
      EXPECT_FALSE(std::string(t.en).empty() || std::string(t.zh).empty()) << t.name;
    }
    // Every code but "en" is expected to answer in Chinese, so adding a third language means
    // changing this line.
    EXPECT_EQ(Texts(dir.path() / code, code)("Back"), code == "en" ? "Back" : "返回");
  }
}

TEST(ReaderTexts, TheBuiltInSearchLookInEnglishIsTheDemoSitesOwn) {
  TempDir dir;
  // The missing file makes sure the words are the built-in ones. The comparison is exact, and the
  // [qx:...] tags stand unfilled because this is the templet, not a finished page.
  EXPECT_EQ(
      default_search_templet(Texts(dir.path() / "missing", "en")),
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Search: [qx:keyword]</title><link href=\"/site.css\" rel=\"stylesheet\"></head>\n"
      "<body>\n<p><a href=\"/\">Home</a> > Search</p>\n<h1>Search</h1>\n"
      "<form action=\"/search.asp\" method=\"get\"><input name=\"keyword\" value=\"[qx:keyword]\" "
      "size=\"30\" aria-label=\"Search\"> <button>Search</button></form>\n<p>[qx:message]</p>\n"
      "<ul>[qx:loop]<li><a href=\"[qx:newspath]\">[qx:title]</a> "
      "<small>[qx:year]-[qx:month]-[qx:day] | <a href=\"[qx:categorypath]\">[qx:categoryname]</a>"
      "</small><br>[qx:snippet]</li>[/qx:loop]</ul>\n<p>[qx:pagelinks]</p>\n</body></html>");
}

// A site in Chinese gets its scripts' pages in Chinese; an edited language
// file's word, escaped, reaches the page.
TEST(ReaderTexts, TheScriptsSpeakTheSitesLanguage) {
  testing::ReaderSite site;
  // Set while the site is already being served: the next request must follow the new language
  // without a restart.
  site.db().execute("UPDATE Config SET Language = 'zh-CN'");
  const auto search = site.get("/search.asp?keyword=");
  ASSERT_TRUE(search);
  EXPECT_NE(search->body.find("<title>搜索：</title>"), std::string::npos) << search->body;
  EXPECT_NE(search->body.find("<p>请输入要搜索的词。</p>"), std::string::npos);
  EXPECT_NE(search->body.find("<a href=\"/\">首页</a>"), std::string::npos);
  EXPECT_NE(search->body.find("<html lang=\"zh-CN\">"), std::string::npos);

  const auto path = site.paths().site_root / "admin" / "language" / "zh-CN";
  std::string xml = testing::read_file(path);
  const std::string back = "<reader_Back>返回</reader_Back>";
  // Stops the test if the text is absent; replace() at npos would throw std::out_of_range.
  ASSERT_NE(xml.find(back), std::string::npos);
  xml.replace(xml.find(back), back.size(), "<reader_Back>&lt;返回&gt;</reader_Back>");
  write_file(path, xml);
  // There is no article 999, so the post is refused with the notice page, which carries the edited
  // "Back" word as its link.
  const auto refused = site.post("/add-review.asp", {{"NewsID", "999"}, {"ReviewContent", "x"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 404);
  EXPECT_NE(refused->body.find("<h1>您的评论没有发送</h1>\n<p>没有这篇文章。</p>"),
            std::string::npos)
      << refused->body;
  // Reading the XML turns &lt; into a real "<", so the page has to escape the word once more;
  // written raw, it would become a tag.
  EXPECT_NE(refused->body.find("\">&lt;返回&gt;</a>"), std::string::npos) << refused->body;
  EXPECT_NE(refused->body.find("<html lang=\"zh-CN\">"), std::string::npos) << refused->body;
}

}  // namespace
}  // namespace orvo::reader
