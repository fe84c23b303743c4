// Article HTML over the real host: a writer without the unfiltered-HTML key
// stores and publishes a cleaned body, on ADD and on Modify; an
// administrator's body is stored and published as written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/http_fixture.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWriterPassword = "writer-password-1";

// Mixes what has to go, the script element and the onerror attribute, with what has to stay: the
// image, the frame and the page break marker.
const std::string kHostile =
    "<p>Hello</p><script>fetch('/admin/base/UserManage.asp',{method:'POST'})</script>"
    "<img src=\"a.png\" onerror=\"alert(1)\"><iframe src=\"https://www.video.example/e/1\">"
    "</iframe>[qx:page]<p>Page <b>two</b></p>";
// Compared for equality, so quoting, attribute order and spacing all count. The script goes
// together with its text, and the blank before onerror goes with the attribute: <img src="a.png"
// onerror="alert(1)"> becomes <img src="a.png">.
const std::string kCleaned =
    "<p>Hello</p><img src=\"a.png\"><iframe src=\"https://www.video.example/e/1\">"
    "</iframe>[qx:page]<p>Page <b>two</b></p>";

// A file that cannot be opened reads as an empty string, which post() relies on for an article
// without a second page.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CleanHtml : public ::testing::Test {
 protected:
  CleanHtml() : db_(store::Database::open(site_.paths().db)) {
    db_.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "NewsTemplet) VALUES (5, '0', 'wire', 'Wire', 'htm', "
        "'<html><body><h1>[qx:title]</h1>[qx:keyword][qx:content]</body></html>')");
    // This is the host of the frame in kHostile, and kCleaned expects that frame to survive.
    db_.execute("UPDATE Config SET IframeHosts = 'www.video.example'");
    // The writer may add and modify but lacks news|unfiltered, the key that the last test grants.
    app::set_user(site_.paths().root, "writer",
                  {.password = kWriterPassword, .system_set = "news|add,news|modify"});
  }

  // Posts the article form as `user`; the stored row's content and the text of
  // its pages, all joined.
  struct Stored {
    std::string id, title, content, pages;
  };
  // Works for ADD and Modify alike by reading back the row with the highest NewsID. That is the
  // posted article as long as a test keeps to one article. The fields are taken by value because
  // the category is added to them.
  Stored post(const std::string& cookie, httplib::Params fields) {
    fields.emplace("CategoryID", "5");
    auto res = site_.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, fields);
    EXPECT_TRUE(res);
    store::Cursor row = db_.query(
        "SELECT NewsID, Title, Content, DatePath, FileName FROM News ORDER BY NewsID DESC LIMIT 1");
    // Without a row every member stays empty, so the caller's comparisons fail instead of a
    // missing row being read.
    if (row.eof()) return {};
    Stored s{row.field(0).text(), row.field(1).text(), row.field(2).text(), ""};
    const fs::path folder = site_.paths().site_root / "wire" / row.field(3).text();
    const std::string name = row.field(4).text();
    // A body split at [qx:page] continues in the file ending in "-2.htm". Where there is no such
    // file the second read adds nothing, so the check below really guards the first page.
    s.pages = read_file(folder / (name + ".htm")) + read_file(folder / (name + "-2.htm"));
    EXPECT_FALSE(s.pages.empty()) << res->body;
    return s;
  }

  std::string writer() { return site_.log_in("writer", kWriterPassword); }
  std::string admin() { return site_.log_in(); }

  // Must stay ahead of db_: the constructor opens the database at a path that site_ supplies, and
  // db_ has to close before the site goes.
  HttpFixture site_;
  store::Database db_;
};

TEST_F(CleanHtml, AWriterWithoutTheKeyStoresAndPublishesACleanedBody) {
  const Stored s =
      post(writer(),
           {{"result", "ADD"}, {"Title", "News <script>alert(2)</script>"}, {"Content", kHostile}});
  EXPECT_EQ(s.content, kCleaned);
  // The blank left in front of the removed script is trimmed too, so the result is "News" and not
  // "News ".
  EXPECT_EQ(s.title, "News");
  // The template prints title and body, so the published files are searched for remains of both
  // scripts, the alert(2) of the title included.
  for (const char* gone : {"<script", "onerror", "alert("})
    EXPECT_EQ(s.pages.find(gone), std::string::npos) << gone << " in " << s.pages;
  EXPECT_NE(s.pages.find("<img src=\"a.png\">"), std::string::npos) << s.pages;
  // This text stands behind the page break, so finding it shows that the second page was published
  // as well.
  EXPECT_NE(s.pages.find("Page <b>two</b>"), std::string::npos) << s.pages;
}

TEST_F(CleanHtml, AnAdministratorsBodyIsKeptAsWritten) {
  const Stored s = post(admin(), {{"result", "ADD"}, {"Title", "Raw"}, {"Content", kHostile}});
  EXPECT_EQ(s.content, kHostile);
  EXPECT_NE(s.pages.find("<script>fetch("), std::string::npos) << s.pages;
}

TEST_F(CleanHtml, ModifyCleansTheNewBodyOfAWriterWithoutTheKey) {
  const std::string cookie = writer();
  const Stored added =
      post(cookie, {{"result", "ADD"}, {"Title", "Mine"}, {"Content", "<p>a</p>"}});
  ASSERT_FALSE(added.id.empty());
  std::string date_path, file_name, date;
  {
    // Closed before the post: an open read keeps this connection's view of the row.
    store::Cursor row =
        db_.query("SELECT DatePath, FileName, InputDate FROM News WHERE NewsID = ?", {added.id});
    // The values are copied into strings because they are needed after the cursor is closed.
    date_path = row.field(0).text();
    file_name = row.field(1).text();
    date = row.field(2).text();
  }
  const Stored changed =
      post(cookie, {{"result", "Modify"},
                    {"NewsID", added.id},
                    {"DatePath", date_path},
                    {"FileName", file_name},
                    {"Date", date},
                    {"Title", "Mine"},
                    {"Content", "<p>b <a href=\"javascript:alert(1)\" onclick=\"x()\">l</a></p>"}});
  // post() reads the newest row, so a Modify that wrongly inserted an article would show up here
  // as a different id.
  EXPECT_EQ(changed.id, added.id);
  // Only the two attributes go; the link element and its text stay.
  EXPECT_EQ(changed.content, "<p>b <a>l</a></p>");
  EXPECT_EQ(changed.pages.find("javascript:"), std::string::npos) << changed.pages;
  EXPECT_EQ(changed.pages.find("onclick"), std::string::npos) << changed.pages;
}

// The lists put these into attributes: nothing of them may end the attribute.
TEST_F(CleanHtml, TheValuesThatListsPutIntoAttributesCannotEndThem) {
  const Stored s = post(writer(), {{"result", "ADD"},
                                   {"Title", "Colours"},
                                   {"Keyword", "k' onmouseover='alert(1)"},
                                   {"Content", "<p>c</p>"},
                                   {"TitleColor", "red' onmouseover='alert(1)"},
                                   {"sTitleColor", "#ff0000"},
                                   {"ObjUrl", "javascript:alert(1)"},
                                   {"PicPath", "/p/a.jpg\" onerror=\"alert(1)"}});
  // Stored does not carry these columns, so the newest row is read once more.
  store::Cursor row = db_.query(
      "SELECT TitleColor, sTitleColor, ObjUrl, PicPath FROM News ORDER BY NewsID DESC LIMIT 1");
  // A colour that does not pass is dropped whole, not cut down to its harmless start "red", while
  // #ff0000 in the next column passes unchanged.
  EXPECT_EQ(row.field(0).text(), "");
  EXPECT_EQ(row.field(1).text(), "#ff0000");
  EXPECT_EQ(row.field(2).text(), "");
  // The path is kept but encoded: each double quote becomes %22 and the blank %20, so it cannot
  // close an attribute in double quotes.
  EXPECT_EQ(row.field(3).text(), "/p/a.jpg%22%20onerror=%22alert(1)");
  // The keyword link's address is written by the page itself.
  EXPECT_NE(s.pages.find("k%27 onmouseover%3D%27alert(1)'>k' onmouseover='alert(1)</a>"),
            std::string::npos)
      << s.pages;
}

TEST_F(CleanHtml, TheKeyLetsAWriterStoreHisBodyAsWritten) {
  // No password is given, yet writer() still logs in with kWriterPassword, so the test also
  // depends on this call leaving the password alone.
  app::set_user(site_.paths().root, "writer", {.system_set = "news|add,news|unfiltered"});
  const Stored s = post(writer(), {{"result", "ADD"}, {"Title", "Raw"}, {"Content", kHostile}});
  EXPECT_EQ(s.content, kHostile);
}

}  // namespace
}  // namespace orvo::testing
