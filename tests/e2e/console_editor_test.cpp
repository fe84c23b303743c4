// The editor over HTTP: its form carries the article form's field names,
// a refused form comes back as typed, and one form stores one article however
// often it is sent.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <future>

#include "console/console_site.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

// Names the form for a new article must offer, spelled exactly as they are posted; the comparison
// is case-sensitive.
const char* const kArticleFields[] = {
    "result",     "FormToken", "CategoryID",      "CategoryName", "Title",
    "TitleColor", "sTitle",    "sTitleColor",     "Content",      "NotPage",
    "Keyword",    "Author",    "Editer",          "Source",       "SourceUrl",
    "Date",       "Click",     "SpecialtyNewsID", "NewsRate",     "PicPath",
    "PicDepict",  "TitleNews", "ObjUrl",          "recommend",    "Auditing"};
// Names that tie a form to a stored article. A form for a new article must not have them, while
// the change form fills them from the row.
const char* const kChangeFields[] = {"NewsID", "FileName", "DatePath", "OldSpecialtyNewsID"};

// [^>]* keeps the match inside one tag. The blank before name= rules out attributes such as
// data-name=, and the closing quote makes "Title" differ from "TitleColor".
bool names_field(const std::string& page, const std::string& name) {
  return RE2::PartialMatch(page,
                           "<(input|select|textarea)[^>]*\\sname=\"" + RE2::QuoteMeta(name) + "\"");
}

// Logs in as the admin before each test and keeps a handle on the site's database, so a test can
// set up articles behind the server's back and count what a post stored.
class ConsoleEditorTest : public ::testing::Test {
 protected:
  ConsoleEditorTest() : db(store::Database::open(site.paths().db)) { site.log_in(); }

  // The query comes with its own "?" or is empty for a blank form. A failed request gives an empty
  // page.
  std::string editor(const std::string& query) {
    auto res = site.get("/admin/news/NewsAdd.asp" + query);
    return res ? res->body : "";
  }

  // The form as the browser would send it after the person typed `typed`.
  httplib::Params filled(const std::string& page, const httplib::Params& typed) {
    httplib::Params fields;
    // Only these fields are taken over from the page. The others, such as Content or Author, go
    // out only if the test types them. A name the page lacks, such as NewsID on a new form, is
    // skipped.
    for (const char* name : {"result", "FormToken", "CategoryName", "NewsID", "FileName",
                             "DatePath", "OldSpecialtyNewsID"})
      if (const auto value = field_value(page, name)) fields.emplace(name, *value);
    // All typed names are erased before the first insert, because a name may be typed twice. With
    // NewsRate 2 and NewsRate 3, erasing and inserting in one loop would drop the 2 again.
    for (const auto& field : typed) fields.erase(field.first);
    for (const auto& field : typed) fields.insert(field);
    return fields;
  }

  long long count() { return db.query("SELECT count(*) FROM News").field(0).integer(); }

  ConsoleSite site;
  store::Database db;
};

TEST_F(ConsoleEditorTest, TheEditorHasEveryFieldOfTheArticleForm) {
  const std::string page = editor("?CategoryName=Sports&CategoryID=1%2C2");
  for (const char* name : kArticleFields) EXPECT_TRUE(names_field(page, name)) << name;
  for (const char* name : kChangeFields) EXPECT_FALSE(names_field(page, name)) << name;
  EXPECT_EQ(field_value(page, "result"), "ADD");
  EXPECT_EQ(field_value(page, "CategoryName"), "Sports");
  // A missing token becomes an empty string of size 0, so it fails this check like any token of
  // the wrong length.
  EXPECT_EQ(field_value(page, "FormToken").value_or("").size(), 32u);
  // The option's value is the whole chain from the top category down, and the query's CategoryID
  // has to match it for the option to be selected.
  EXPECT_NE(page.find("<option value=\"1,2\" data-name=\"Sports\" selected>"), std::string::npos);
  EXPECT_NE(page.find("action=\"/admin/news/NewsSave.asp\" id=\"editor-form\""), std::string::npos);
  for (const char* id :
       {"insert-page", "insert-link", "insert-image", "ImageFile", "upload-image", "upload-status",
        "save", "preview", "NewsRate-1", "NewsRate-2", "NewsRate-3"})
    EXPECT_TRUE(has_id(page, id)) << id;
  EXPECT_NE(page.find("formaction=\"/admin/news/NewsPreview.asp\" formtarget=\"_blank\""),
            std::string::npos);
  // Each editor page gets its own token.
  EXPECT_NE(field_value(editor(""), "FormToken"), field_value(page, "FormToken"));
}

TEST_F(ConsoleEditorTest, OneFormStoresOneArticleAndARepeatShowsIt) {
  const std::string page = editor("?CategoryName=Sports&CategoryID=1%2C2");
  // The same Params, token included, serve for the first post and for both repeats, as when a
  // browser sends a page again.
  const httplib::Params form = filled(page, {{"CategoryID", "1,2"},
                                             {"Title", "Roof done"},
                                             {"Content", "<p>one</p>[qx:page]<p>two</p>"},
                                             {"NewsRate", "13"}});
  auto first = site.post("/admin/news/NewsSave.asp", form);
  ASSERT_TRUE(first);
  // An assertion, since the next line reads the id from a row that has to exist.
  ASSERT_EQ(count(), 1);
  const std::string id = db.query("SELECT NewsID FROM News").field(0).text();
  // The console's result page takes over from the engine's box.
  EXPECT_EQ(first->status, 303) << first->body;
  EXPECT_EQ(first->get_header_value("Location"), "/admin/news/Done.asp?did=added&NewsID=" + id);
  EXPECT_EQ(db.query("SELECT NewsRate FROM News").field(0).text(), "13");

  // Sent twice more, so that the first repeat is seen not to clear the token's link to its
  // article. A repeat leads to the stored article in the editor, not to the result page.
  for (int repeat = 0; repeat < 2; ++repeat) {
    auto again = site.post("/admin/news/NewsSave.asp", form);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 303);
    EXPECT_EQ(again->get_header_value("Location"),
              "/admin/news/NewsAdd.asp?NewsID=" + id + "&Sent=1");
  }
  EXPECT_EQ(count(), 1);
  // The test opens the repeat's address itself and finds the stored title there along with the
  // notice.
  const std::string shown = editor("?NewsID=" + id + "&Sent=1");
  EXPECT_TRUE(has_id(shown, "notice"));
  EXPECT_NE(shown.find("sent already"), std::string::npos);
  EXPECT_EQ(field_value(shown, "Title"), "Roof done");
}

TEST_F(ConsoleEditorTest, ADoubleClickStoresOnce) {
  const httplib::Params form =
      filled(editor("?CategoryID=1"), {{"CategoryID", "1"}, {"Title", "Twice"}, {"Content", "x"}});
  // std::launch::async gives each post a thread of its own, so the two can overlap; a deferred one
  // would run only at get(). Both lambdas refer to form, which is const and outlives them because
  // both results are awaited below.
  auto a =
      std::async(std::launch::async, [&] { return site.post("/admin/news/NewsSave.asp", form); });
  auto b =
      std::async(std::launch::async, [&] { return site.post("/admin/news/NewsSave.asp", form); });
  // Which post arrives first is open, so the statuses are added up and not checked one by one.
  const int statuses = a.get()->status + b.get()->status;
  EXPECT_EQ(statuses, 303 + 303);  // the result page, and the article the first stored
  EXPECT_EQ(count(), 1);
}

TEST_F(ConsoleEditorTest, ARefusedFormComesBackAsTypedAndMaySendAgain) {
  const std::string page = editor("?CategoryName=News&CategoryID=1");
  // A title of blanks counts as missing, which is what gets the form refused. The other values are
  // chosen to be hard to give back unchanged: markup, an ampersand, quotes, a CRLF, one name sent
  // twice, and a day that February does not have.
  const httplib::Params typed = {
      {"CategoryID", "1"},     {"Title", "  "},       {"Content", "<p>a & b</p>\r\n<p>\"c\"</p>"},
      {"Author", "Ann <Lee>"}, {"NewsRate", "2"},     {"NewsRate", "3"},
      {"recommend", "Yes"},    {"Date", "2024-02-30"}};
  auto refused = site.post("/admin/news/NewsSave.asp", filled(page, typed));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  const std::string& again = refused->body;
  EXPECT_TRUE(has_id(again, "problem"));
  EXPECT_NE(again.find("The article was not stored: The article form is incomplete"),
            std::string::npos)
      << again;
  // The text must be escaped in the page and yet read back character for character, line ending
  // included.
  EXPECT_EQ(field_value(again, "Content"), "<p>a & b</p>\r\n<p>\"c\"</p>");
  EXPECT_EQ(field_value(again, "Author"), "Ann <Lee>");
  EXPECT_EQ(field_value(again, "Date"), "2024-02-30");
  // Of the repeated NewsRate values, box 2 has to come back ticked. Box 1 was not sent, and its
  // tag must end right after the class, without "checked".
  EXPECT_NE(again.find("id=\"NewsRate-2\" name=\"NewsRate\" value=\"2\" class=\"rate\" checked"),
            std::string::npos);
  EXPECT_NE(again.find("id=\"NewsRate-1\" name=\"NewsRate\" value=\"1\" class=\"rate\">"),
            std::string::npos);
  EXPECT_NE(again.find("id=\"recommend\" name=\"recommend\" value=\"Yes\" checked"),
            std::string::npos);
  EXPECT_EQ(count(), 0);

  // The same form, corrected, goes through: nothing was stored the first time.
  auto fixed = site.post("/admin/news/NewsSave.asp",
                         filled(page, {{"CategoryID", "1"}, {"Title", "Now"}, {"Content", "b"}}));
  ASSERT_TRUE(fixed);
  // This post carries the token of the first page, which the refused post has already used. A
  // refusal must therefore leave the token good for another try, or this would be answered like a
  // repeat.
  EXPECT_EQ(fixed->status, 303);
  EXPECT_EQ(count(), 1);
}

TEST_F(ConsoleEditorTest, AFormFromBeforeARestartComesBackToBeSentAgain) {
  // The token is one the running server has not given out, as after a restart that lost the issued
  // ones.
  const httplib::Params form = {{"result", "ADD"},
                                {"FormToken", "0123456789abcdef"},
                                {"CategoryID", "1"},
                                {"Title", "Kept"},
                                {"Content", "body"}};
  auto res = site.post("/admin/news/NewsSave.asp", form);
  ASSERT_TRUE(res);
  // The answer is 409, not the 422 of an incomplete form: the fields are in order and only the
  // token is unknown. The page brings the text back with another token to send it by.
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(field_value(res->body, "Title"), "Kept");
  EXPECT_NE(field_value(res->body, "FormToken"), "0123456789abcdef");
  EXPECT_EQ(count(), 0);
  // A form without a token is the engine's business alone.
  auto plain =
      site.post("/admin/news/NewsSave.asp",
                {{"result", "ADD"}, {"CategoryID", "1"}, {"Title", "T"}, {"Content", "b"}});
  ASSERT_TRUE(plain);
  // Without a token the answer is the engine's own page with 200 and no redirect, and the article
  // is stored.
  EXPECT_EQ(plain->status, 200);
  EXPECT_EQ(count(), 1);
}

TEST_F(ConsoleEditorTest, AChangeStartsFromTheStoredArticleAndPostsModify) {
  // The special topic needs a row of its own, because the select checked below shows the title
  // stored with id 4.
  db.execute(
      "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, Title) VALUES (4, 1, 'Cup')");
  // The text values all differ, so a field filled from the wrong column fails its check. The
  // yes/no columns Recommend and Auditing hold -1 for yes.
  db.execute(
      "INSERT INTO News (CategoryID, Title, sTitle, TitleColor, sTitleColor, Content, Keyword, "
      "InputDate, Source, SourceUrl, Author, Editer, Click, FileName, DatePath, PageNo, Recommend, "
      "Auditing, InputUser, SpecialtyNewsID, ObjUrl, TitleNews, NewsRate, PicPath, PicDepict) "
      "VALUES ('1,2', 'Old', 'Sub', '#c00000', '#555555', '<p>body</p>', 'a|b', "
      "'2024-03-04 05:06:07', 'Wire', 'http://wire.example/', 'Ann', 'Bo', 12, '050607', "
      "'20240304', 1, -1, -1, 'admin', 4, 'http://out.example/', 'True', '23', 'p.png', 'Cap')");
  const std::string id = db.query("SELECT max(NewsID) FROM News").field(0).text();
  const std::string page = editor("?NewsID=" + id);
  // The table keeps id.c_str(), so id must stay alive and unchanged while the table is in use.
  const struct {
    const char* name;
    const char* value;
  } stored[] = {{"result", "Modify"},
                {"NewsID", id.c_str()},
                {"FileName", "050607"},
                {"DatePath", "20240304"},
                {"OldSpecialtyNewsID", "4"},
                {"CategoryID", "1,2"},
                {"CategoryName", "Sports"},
                {"Title", "Old"},
                {"sTitle", "Sub"},
                {"TitleColor", "#c00000"},
                {"sTitleColor", "#555555"},
                {"Content", "<p>body</p>"},
                {"Keyword", "a|b"},
                {"Date", "2024-03-04 05:06:07"},
                {"Source", "Wire"},
                {"SourceUrl", "http://wire.example/"},
                {"Author", "Ann"},
                {"Editer", "Bo"},
                {"Click", "12"},
                {"ObjUrl", "http://out.example/"},
                {"PicPath", "p.png"},
                {"PicDepict", "Cap"}};
  // CategoryName is not a column of the inserted row; "Sports" has to be looked up from the chain
  // "1,2".
  for (const auto& s : stored) EXPECT_EQ(field_value(page, s.name), s.value) << s.name;
  // The stored NewsRate '23' is a row of digits, one for each ticked box, here 2 and 3. The
  // pattern looks for "checked" before the tag closes, so a neighbouring box cannot satisfy it.
  for (const char* ticked :
       {"id=\"NewsRate-2\"", "id=\"NewsRate-3\"", "id=\"TitleNews\"", "id=\"recommend\""})
    EXPECT_TRUE(RE2::PartialMatch(page, RE2::QuoteMeta(ticked) + "[^>]* checked")) << ticked;
  EXPECT_NE(page.find("<option value=\"4\" selected>Cup</option>"), std::string::npos);
  // The category and the approval change from the list, not here.
  EXPECT_NE(page.find("<select id=\"CategoryID\" disabled"), std::string::npos);
  EXPECT_TRUE(RE2::PartialMatch(page, "id=\"Auditing\"[^>]* disabled"));
  EXPECT_TRUE(has_id(page, "public-link"));

  // filled() brings over "Modify", the NewsID and the old file names from the page; these make the
  // post change this article and not add one.
  httplib::Params form = filled(page, {{"CategoryID", "1,2"},
                                       {"Title", "New title"},
                                       {"Content", "<p>body</p>"},
                                       {"SpecialtyNewsID", "0"},
                                       {"Date", "2024-03-04 05:06:07"}});
  auto res = site.post("/admin/news/NewsSave.asp", form);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 303);
  EXPECT_EQ(res->get_header_value("Location"), "/admin/news/Done.asp?did=changed&NewsID=" + id)
      << res->body;
  // Still one row: the change went into the stored article.
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(db.query("SELECT Title FROM News").field(0).text(), "New title");
  // A change sent twice is met with a redirect too, not with an error.
  auto again = site.post("/admin/news/NewsSave.asp", form);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 303);
}

TEST_F(ConsoleEditorTest, AnArticleThatIsNotThereSaysSo) {
  // The table starts empty, so 999 is certain to be missing. The answer must be a real 404, not a
  // blank form in which a new article could be typed by mistake.
  auto res = site.get("/admin/news/NewsAdd.asp?NewsID=999");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_NE(res->body.find("There is no article 999."), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
