// Publishing articles through whole requests of the administration page.
#include <gtest/gtest.h>

#include <optional>

#include "app/instance.h"
#include "e2e/http_fixture.h"
#include "news/news_form.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/serving_thread.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using store::Value;

// The image server of the remote-image test is on loopback, which only an allow list opens.
host::DeploymentSettings loopback_allowed() {
  host::DeploymentSettings settings;
  // The entry names addresses and no port, because the image server takes whichever port is free
  // and the settings are fixed before it starts.
  settings.fetch_allow = {"127.0.0.0/8"};
  return settings;
}

// Each test gets an instance of its own with the category News (3) above Sports (17), two users
// and a stopped clock. A test posts a form as one user, then checks the answer page, the row
// through db and the files below site_root. Since the clock stands still unless a test sets it,
// names are known in advance: 2004-03-05 09:30:05 gives 20040305/093005.htm.
class PublishTest : public ::testing::Test {
 protected:
  // db opens the file whose path site hands out, so site has to be declared, and thereby built,
  // before db.
  PublishTest()
      : site(app::run_component, &clock, loopback_allowed()),
        db(store::Database::open(site.paths().db)) {
    // Sports has a PageSize of 3, which the paging test counts against. Its template mixes
    // [QX:Title] with [qx:content], so the pages also show that placeholders are found in either
    // case.
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, "
        "UpParentCategory) VALUES (3, '0', 'news', 'News', 'htm', 3, '<h1>[qx:title]</h1>', ''), "
        "(17, '3', 'sports', 'Sports', 'htm', 3, '<h2>[QX:Title]</h2>[qx:content]|[qx:author]', "
        "'3')");
    db.execute("UPDATE Config SET ReviewTemplet = '[qx:title] reviews', RemoteImageSavePath = ''");
    // ed lacks news|he|modify and is therefore the user refused in ModifyTest.
    app::set_user(site.paths().root, "ed",
                  {.password = "password of ed", .system_set = "news|add,news|modify"});
    // boss has news|he|modify instead of the plain news|modify, and news|he|unaumodifyed, which
    // resets Auditing on such a change.
    app::set_user(site.paths().root, "boss",
                  {.password = "password of boss",
                   .system_set = "news|add,news|he|modify,news|he|unaumodifyed"});
  }

  // Logs in anew on each call, so a test can switch users between posts. The password is derived
  // from the name: a user added in the constructor needs "password of " plus the name, and only
  // admin has the fixture's own. A request without a response yields "no answer", which then shows
  // in the messages of failed checks.
  std::string post(const std::string& user, httplib::Params fields) {
    const std::string cookie =
        site.log_in(user, user == "admin" ? HttpFixture::kPassword : "password of " + user);
    auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, fields);
    return res ? res->body : "no answer";
  }

  // The category goes in as the chain from the root, "3,17", not as the single id 17. Params is a
  // multimap, so emplace on the result adds a field and never replaces one; another title or body
  // must come in through the arguments.
  static httplib::Params article(const std::string& result, const std::string& title,
                                 const std::string& content) {
    return {{"result", result}, {"CategoryID", "3,17"}, {"CategoryName", "Sports"},
            {"Title", title},   {"Content", content},   {"Author", "Ann"}};
  }

  fs::path article_folder(const std::string& date = "20040305") const {
    return site.paths().site_root / "news" / "sports" / date;
  }

  // Has to stay the first member: site receives its address while being built, and as members are
  // destroyed in reverse order the clock also outlives the server.
  FixedClock clock{LocalTime{2004, 3, 5, 9, 30, 5}};
  HttpFixture site;
  store::Database db;
};

TEST_F(PublishTest, AddStoresTheArticleAndWritesItsPages) {
  httplib::Params fields = article("ADD", "  Derby  ", "<p>Derby [QX:Author]</p>");
  // These fields arrive present but mostly blank, like inputs left alone in a browser; the other
  // tests leave most of them out altogether.
  for (auto [name, value] :
       std::initializer_list<std::pair<const char*, const char*>>{{"sTitle", ""},
                                                                  {"Keyword", "derby"},
                                                                  {"Date", ""},
                                                                  {"NewsRate", "4 5"},
                                                                  {"recommend", ""},
                                                                  {"Auditing", ""},
                                                                  {"TitleNews", ""},
                                                                  {"PicPath", ""},
                                                                  {"PicDepict", " "},
                                                                  {"Click", ""}})
    fields.emplace(name, value);
  const std::string page = post("ed", fields);

  store::Cursor row = db.query("SELECT * FROM News");
  ASSERT_FALSE(row.eof()) << page;
  // Blank fields are not stored alike: PicPath and PicDepict come back as Value(), sTitle as an
  // empty text, Auditing, Recommend and Click as 0, TitleNews as the text "false". Title loses its
  // outer blanks, NewsRate "4 5" its inner one, and the placeholder in the body is kept, in lower
  // case, rather than filled in.
  const std::map<std::string, Value> expected = {
      {"Title", Value("Derby")},
      {"Content", Value("<p>Derby [qx:author]</p>")},
      {"InputDate", Value("2004-03-05 09:30:05")},
      {"NewsRate", Value("45")},
      {"Recommend", Value(0)},
      {"Auditing", Value(0)},
      {"TitleNews", Value("false")},
      {"PicPath", Value()},
      {"PicDepict", Value()},
      {"InputUser", Value("ed")},
      {"FileName", Value("093005")},
      {"DatePath", Value("20040305")},
      {"PageNo", Value(1)},
      {"CategoryID", Value("3,17")},
      {"Click", Value(0)},
      {"SpecialtyNewsID", Value(0)},
      {"sTitle", Value("")},
      {"Keyword", Value("derby")},
  };
  for (const auto& [column, value] : expected) EXPECT_EQ(row.field(column), value) << column;

  // The whole file is compared, so a changed marker or line end fails here. Ann replaces the
  // placeholder only when the page is written, which is why the file differs from the stored
  // Content.
  EXPECT_EQ(
      read_file(article_folder() / "093005.htm"),
      "<!--Published Date:2004-03-05 09:30:05   Power by 127.0.0.1:" + std::to_string(site.port()) +
          "-->\r\n<h2>Derby</h2><!--Content Start--><p>Derby Ann</p><!--Content End-->|Ann\r\n");
  EXPECT_NE(read_file(article_folder() / "qx-093005-1.htm").find("\r\nDerby reviews\r\n"),
            std::string::npos);

  const std::string root = "http://127.0.0.1:" + std::to_string(site.port()) + "/";
  EXPECT_NE(page.find("<font color=#c0c0c0>Article page: </font><a href='" + root +
                      "news/sports/20040305/093005.htm' target=_blank>093005.htm</a><br>The "
                      "article has been added."),
            std::string::npos)
      << page;
  EXPECT_NE(
      page.find(
          "onclick=\"window.location='NewsAdd.asp?CategoryName=Sports&CategoryID=3,17'\"><Br>"),
      std::string::npos);
  // The search ends at "ActionToken=" because the test cannot know the value that follows.
  EXPECT_NE(
      page.find(
          "NewsSave.asp?result=upparent&CategoryPath=sports&CategoryName=Sports&CategoryID=3,17"
          "&UpParentCategoryID=3&ActionToken="),
      std::string::npos);
  // The checks above would also pass on a page that carries an error box besides, so its absence
  // is checked separately.
  EXPECT_EQ(page.find(" Error "), std::string::npos) << page;
}

TEST_F(PublishTest, AMultiPageArticle) {
  // Two marks in different case cut the body into three parts. The first keeps the plain name
  // 093005.htm, the next ones add their number, -2 and -3.
  post("ed", article("ADD", "Long", "one[qx:page]two[QX:PAGE]three"));
  EXPECT_NE(
      read_file(article_folder() / "093005.htm").find("one<!--Content End--><!--Page Start-->"),
      std::string::npos);
  EXPECT_NE(read_file(article_folder() / "093005-2.htm").find(">two<"), std::string::npos);
  EXPECT_NE(read_file(article_folder() / "093005-3.htm").find(">three<"), std::string::npos);
}

TEST_F(PublishTest, ArticlesAddedInTheSameSecondGetTheirOwnFiles) {
  post("ed", article("ADD", "First", "a"));
  // The clock has not moved, so this article would take 093005 too; that name is in use, and it
  // gets the next second, 093006.
  post("ed", article("ADD", "Second", "b"));
  EXPECT_NE(read_file(article_folder() / "093005.htm").find("First"), std::string::npos);
  EXPECT_NE(read_file(article_folder() / "093006.htm").find("Second"), std::string::npos);
}

TEST_F(PublishTest, APageHoldsPageSizeArticles) {
  for (const char* title : {"a1", "a2", "a3", "a4"}) {
    post("ed", article("ADD", title, "x"));
    // Moves the clock on so that the articles do not compete for a name. title[1] is the digit, so
    // after "a1" the time is 10:00:01.
    clock.set(LocalTime{2004, 3, 5, 10, 0, title[1] - '0'});
  }
  std::vector<std::pair<std::string, long>> pages;
  for (store::Cursor c = db.query("SELECT Title, PageNo FROM News ORDER BY NewsID"); !c.eof();
       c.next())
    pages.emplace_back(c.field("Title").text(), static_cast<long>(c.field("PageNo").integer()));
  // With a PageSize of 3, a1 to a3 fill page 1, and a4 finds it full and opens page 2.
  EXPECT_EQ(pages, (std::vector<std::pair<std::string, long>>{
                       {"a1", 1}, {"a2", 1}, {"a3", 1}, {"a4", 2}}));
}

// Starts each test from one approved article of admin with the files 093005.htm and 093005-2.htm.
// The second file is the witness: it stays as long as a change is refused and goes once one is
// carried out, because the changed body has a single page.
class ModifyTest : public PublishTest {
 protected:
  ModifyTest() {
    post("admin", article("ADD", "Original", "one[qx:page]two"));
    // Approval is stored as -1. Without a WHERE this is right only because the article is the
    // single row.
    db.execute("UPDATE News SET Auditing = -1");
    id = db.query("SELECT NewsID FROM News").field(0).text();
  }
  // Sends back the names of the stored files; the defaults are what the stopped clock gave.
  // Auditing is "1" in every form, so a difference in the stored approval comes from who sends it.
  httplib::Params change(const std::string& file = "093005",
                         const std::string& folder = "20040305") {
    httplib::Params p = article("Modify", "Changed", "single page");
    p.emplace("NewsID", id);
    p.emplace("FileName", file);
    p.emplace("DatePath", folder);
    p.emplace("Auditing", "1");
    return p;
  }
  Value stored(const char* column) {
    return db.query("SELECT * FROM News WHERE NewsID = ?", {id}).field(column);
  }
  std::string id;
};

TEST_F(ModifyTest, AnotherUsersArticleNeedsTheHePermission) {
  const std::string refused = post("ed", change());
  EXPECT_NE(refused.find("You do not have the permission"), std::string::npos) << refused;
  EXPECT_EQ(stored("Title"), Value("Original"));
  EXPECT_TRUE(fs::exists(article_folder() / "093005-2.htm"));

  // The same form now passes on news|he|modify alone, as boss has no plain news|modify.
  const std::string done = post("boss", change());
  EXPECT_NE(done.find("The article has been changed."), std::string::npos) << done;
  EXPECT_EQ(stored("Title"), Value("Changed"));
  EXPECT_EQ(stored("Auditing"), Value(0));  // news|he|unaumodifyed withdraws the approval
  EXPECT_EQ(stored("InputUser"), Value("admin"));
  EXPECT_FALSE(fs::exists(article_folder() / "093005-2.htm"));  // the old continuation page is gone
  EXPECT_NE(read_file(article_folder() / "093005.htm").find("single page"), std::string::npos);
}

TEST_F(ModifyTest, TheOwnerKeepsTheApprovalWithoutTheUnauditKey) {
  post("admin", change());
  EXPECT_EQ(stored("Title"), Value("Changed"));
  EXPECT_EQ(stored("Auditing"), Value(-1));
}

TEST_F(ModifyTest, FileNamesThatAreNotPlainNamesAreRefusedBeforeAnythingChanges) {
  // Both names become part of a path below the site, so the cases try a parent step in either
  // field, a backslash, and an empty file name.
  for (const auto& [file, folder] :
       std::vector<std::pair<std::string, std::string>>{{"../x", "20040305"},
                                                        {"093005", "../../../data"},
                                                        {"a\\b", "20040305"},
                                                        {"", "20040305"}}) {
    const std::string page = post("admin", change(file, folder));
    EXPECT_NE(page.find("The article form is incomplete"), std::string::npos)
        << file << " " << folder;
    EXPECT_NE(page.find("history.back()"), std::string::npos);
    EXPECT_EQ(stored("Title"), Value("Original"));
    EXPECT_TRUE(fs::exists(article_folder() / "093005-2.htm"));
  }
}

TEST_F(PublishTest, RefusedFormsStoreAndPublishNothing) {
  httplib::Params bad_date = article("ADD", "Dated", "x");
  bad_date.emplace("Date", "next Tuesday");
  httplib::Params bad_click = article("ADD", "Clicked", "x");
  bad_click.emplace("Click", "many");
  // No title, no body, a date that is none and a click count that is no number all get the same
  // message.
  for (const httplib::Params& fields :
       {article("ADD", "", "x"), article("ADD", "No body", ""), bad_date, bad_click}) {
    const std::string page = post("ed", fields);
    EXPECT_NE(page.find("The article form is incomplete"), std::string::npos) << page;
    EXPECT_EQ(page.find("has been added"), std::string::npos);
  }
  EXPECT_TRUE(db.query("SELECT * FROM News").eof());
  // Not even the folder of the day is there, so the refusal comes before the file system is
  // touched.
  EXPECT_FALSE(fs::exists(article_folder()));
}

TEST_F(PublishTest, AHeadlineLinksOutAndNeedsNoBody) {
  // The empty body refused in the test above passes here, because TitleNews makes the article a
  // headline that leads to ObjUrl.
  httplib::Params fields = article("ADD", "Elsewhere", "");
  fields.emplace("TitleNews", "True");
  fields.emplace("ObjUrl", "http://other.example/story");
  const std::string page = post("ed", fields);
  EXPECT_NE(
      page.find(
          "<font color=red>Headline: </font><a href='http://other.example/story' target=_blank>"
          "Elsewhere</a><br>The article has been added."),
      std::string::npos)
      << page;
  EXPECT_EQ(page.find("Add another"), std::string::npos);
  EXPECT_EQ(db.query("SELECT TitleNews FROM News").field(0), Value("True"));
}

TEST_F(PublishTest, AResultInLowerCaseRunsThePreparationAndWritesNoBox) {
  // The result is compared with regard to case: "add" gets the head and the end of the page with
  // nothing between them, neither a box nor an error.
  const std::string page = post("ed", article("add", "Lower", "x"));
  EXPECT_EQ(page, expected_instance_head() + expected_end());
  EXPECT_TRUE(db.query("SELECT * FROM News").eof());
}

TEST_F(PublishTest, WithoutACategoryThePreparationFails) {
  const std::string page = post("ed", {{"result", "ADD"}, {"Title", "x"}, {"Content", "y"}});
  // rfind from position 0 can match only at the very start, so this asks whether the page begins
  // with the head. The error then follows inside an otherwise normal page.
  EXPECT_EQ(page.rfind(expected_instance_head(), 0), 0u);
  EXPECT_NE(page.find(" Routine : OrvoPronewssave.getnewsform"), std::string::npos) << page;
  EXPECT_EQ(page.find("<TABLE"), std::string::npos);
}

TEST_F(PublishTest, RemoteImagesOfANewArticleAreStoredUnderTheSite) {
  httplib::Server images;
  images.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("PNG", "image/png");
  });
  const int port = images.bind_to_any_port("127.0.0.1");
  std::optional<ServingThread> serving(std::in_place, images);
  // The setting names a folder below the site root; both are put in place before the post that
  // needs them.
  db.execute("UPDATE Config SET RemoteImageSavePath = 'upload'");
  fs::create_directory(site.paths().site_root / "upload");
  const std::string remote = "http://127.0.0.1:" + std::to_string(port) + "/pic.png";
  post("ed", article("ADD", "Pictured", "<img src=\"" + remote + "\" >"));
  // From here on only the row and the stored copy are read, so the image server may go.
  serving.reset();

  const std::string content = db.query("SELECT Content FROM News").field(0).text();
  EXPECT_EQ(content.find(remote), std::string::npos) << content;
  const std::string local =
      "http://127.0.0.1:" + std::to_string(site.port()) + "/upload/20040305_093005_";
  // Fatal on purpose: without the prefix, the substr below would start at npos and throw.
  ASSERT_NE(content.find(local), std::string::npos) << content;
  // The prefix has 16 characters and 9 more complete the name, hence 25.
  const std::string name = content.substr(content.find("20040305_093005_"), 25);
  EXPECT_EQ(read_file(site.paths().site_root / "upload" / name), "PNG");
}

TEST_F(PublishTest, TheRefreshButtonsWriteTheIndexPages) {
  db.execute(
      "UPDATE Category SET CategoryIndexTemplet = '[qx:navigation]|[qx:more]|[qx:loop "
      "qx:newscount=5][qx:title],"
      "[/qx:loop]', CategorySubPageTemplet = 'sub [qx:nextpage]' WHERE CategoryID = 17");
  db.execute("UPDATE Category SET CategoryIndexTemplet = 'parent' WHERE CategoryID = 3");
  db.execute("UPDATE IndexManage SET IndexTemplet = 'front', AtUp = -1");
  post("ed", article("ADD", "First", "a"));
  db.execute("UPDATE News SET Auditing = -1");
  // The query has no ActionToken, unlike the button's link; the request carries a same-origin
  // Sec-Fetch-Site header instead.
  const auto refresh = [&](const char* result) {
    const std::string cookie = site.log_in("ed", "password of ed");
    auto res = site.client().Get(
        "/admin/news/NewsSave.asp?result=" + std::string(result) +
            "&CategoryPath=sports&CategoryName=Sports&CategoryID=3,17&UpParentCategoryID=3",
        {{"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}});
    return res ? res->body : "";
  };
  const std::string root = "http://127.0.0.1:" + std::to_string(site.port()) + "/";

  EXPECT_NE(refresh("upcategory").find("The pages of the category have been refreshed."),
            std::string::npos);
  const std::string index = read_file(site.paths().site_root / "news" / "sports" / "Index.htm");
  EXPECT_NE(index.find("> Sports|sports_1.htm|<!--Content Start-->First,\r\n<!--Content End-->"),
            std::string::npos)
      << index;
  // There is one sub page only, so [qx:nextpage] leads back to the page itself.
  EXPECT_NE(read_file(site.paths().site_root / "news" / "sports" / "sports_1.htm")
                .find("sub " + root + "news/sports/sports_1.htm"),
            std::string::npos);

  EXPECT_NE(refresh("upparent").find("The pages of the parent categories have been refreshed."),
            std::string::npos);
  // Categories write Index.htm with a capital, the site root index.htm without; where file names
  // are case-sensitive the two must not be mixed up.
  EXPECT_NE(read_file(site.paths().site_root / "news" / "Index.htm").find("\r\nparent"),
            std::string::npos);

  EXPECT_NE(refresh("upindex").find("The site index page has been refreshed."), std::string::npos);
  EXPECT_NE(read_file(site.paths().site_root / "index.htm").find("\r\nfront"), std::string::npos);
}

TEST(NewPageNumber, OpensANewPageWhenTheLastHoldsPageSizeArticles) {
  TempDir dir;
  store::Database db = store::Database::open(dir.path() / "t.db", store::Database::Mode::kCreate);
  store::create_schema(db);
  std::optional<long> highest;
  EXPECT_EQ(news::new_page_number(db, "3", 20, highest), 1);
  EXPECT_FALSE(highest);
  int added = 0;
  // Adds n rows to one page of a chain; the running number gives each row its own file name.
  const auto add = [&](const char* chain, int page, int n) {
    for (int i = 0; i < n; ++i)
      db.execute(
          "INSERT INTO News (CategoryID, InputDate, PageNo, FileName) VALUES (?, '2004-01-01 "
          "00:00:00', ?, ?)",
          {chain, page, std::to_string(++added)});
  };
  add("3", 1, 19);
  add("3,17", 1, 20);
  // Only rows of exactly this chain count: 19 for "3", one short of 20. Together with the 20 of
  // "3,17" they would be 39, and the answer would be 2.
  EXPECT_EQ(news::new_page_number(db, "3", 20, highest), 1);
  EXPECT_EQ(highest, 1);
  add("3", 1, 1);
  EXPECT_EQ(news::new_page_number(db, "3", 20, highest), 2);
  // A chain without rows starts at page 1, although the page of its parent chain "3,17" is full.
  EXPECT_EQ(news::new_page_number(db, "3,17,42", 20, highest), 1);
}

}  // namespace
}  // namespace orvo::testing
