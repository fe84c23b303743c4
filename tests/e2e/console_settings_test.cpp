// The settings page over HTTP: a change is stored, each bad value is refused
// at its field with nothing stored, a user who is not "Admin" is refused; and
// the event log's pages.
#include <gtest/gtest.h>

#include <fstream>

#include "console/console_site.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::testing {
namespace {

// The form as the page sends it, with one field changed.
httplib::Params good_form() {
  // Valid values for a save that should succeed. SearchTemplet, ClickOnce, ReviewAudit and
  // IframeHosts are left out on purpose, and tests that need them add them through with().
  return {{"Language", "en"},
          {"STimeOut", "30"},
          {"YourDomain", "news.example:8080"},
          {"WordSize", "2500"},
          {"ReviewCount", "7"},
          {"ReviewTemplet", "<p>[qx:title]</p>"},
          {"RemoteImageSavePath", "pictures/remote"},
          {"PhotoNews", "(pic)"},
          {"IndexPath", "home/index.htm"},
          {"IndexTemplet", "<h1>Front</h1>"},
          {"AtUp", "1"}};
}

// Params is a multimap, so emplace alone would leave the old value beside the new one. Erasing
// first means the name is sent once, and a name not yet in the form is simply added. The form is
// taken by value, so the caller's copy is unchanged.
httplib::Params with(httplib::Params form, const std::string& name, const std::string& value) {
  form.erase(name);
  form.emplace(name, value);
  return form;
}

// Settings are changed by posting the form as the administrator and checked by reading the tables,
// so the page's own account of what it saved is not taken as proof.
class ConsoleSettingsTest : public ::testing::Test {
 protected:
  ConsoleSettingsTest() { site.log_in(); }

  // Every setting, as one text.
  std::string stored() const {
    store::Database db = store::Database::open(site.paths().db);
    // In SQL, joining with a NULL gives NULL, so this counts on the columns being filled. AtUp has
    // to stay last, because one test reads it from the end of the text.
    store::Cursor c = db.query(
        "SELECT Language || '|' || STimeOut || '|' || YourDomain || '|' || WordSize || '|' || "
        "ReviewCount || '|' || ReviewTemplet || '|' || RemoteImageSavePath || '|' || PhotoNews "
        "|| '|' || (SELECT IndexPath || '|' || IndexTemplet || '|' || AtUp FROM IndexManage) "
        "FROM Config");
    return c.field(0).text();
  }

  ConsoleSite site;
};

TEST_F(ConsoleSettingsTest, AChangeIsStoredAndItsFoldersMade) {
  auto page = site.get("/admin/base/Config.asp");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // These are the values a new site starts with; they differ from those in good_form, so the save
  // that follows really changes them.
  EXPECT_EQ(field_value(page->body, "YourDomain"), "localhost:8080");
  EXPECT_EQ(field_value(page->body, "IndexPath"), "index.htm");  // relative to the site root
  EXPECT_NE(page->body.find("<option value=\"zh-CN\">"), std::string::npos);

  auto saved = site.post("/admin/base/Config.asp", good_form());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_NE(saved->body.find("The settings are saved."), std::string::npos);
  // The ticked box is sent as 1 and stored as -1, which is why the last part differs from the
  // form.
  EXPECT_EQ(stored(),
            "en|30|news.example:8080|2500|7|<p>[qx:title]</p>|pictures/remote|(pic)|"
            "home/index.htm|<h1>Front</h1>|-1")
      << "the index page is stored relative to the site root";
  // Two different settings lead to folders: the image path is created whole, and for the index
  // page the folder that is to hold it.
  EXPECT_TRUE(std::filesystem::is_directory(site.paths().site_root / "pictures" / "remote"));
  EXPECT_TRUE(std::filesystem::is_directory(site.paths().site_root / "home"));
  EXPECT_EQ(field_value(saved->body, "IndexPath"), "home/index.htm");

  // An empty image folder turns localisation off; an unticked box stores "no".
  httplib::Params off = with(good_form(), "RemoteImageSavePath", "");
  // A browser sends nothing for an unticked box, so the field is taken out and not set to 0.
  off.erase("AtUp");
  ASSERT_EQ(site.post("/admin/base/Config.asp", off)->status, 200);
  EXPECT_NE(stored().find("|(pic)|"), std::string::npos);
  EXPECT_EQ(stored().substr(stored().size() - 2), "|0");
}

TEST_F(ConsoleSettingsTest, EachBadValueIsRefusedAtItsFieldAndNothingIsStored) {
  // Each row breaks one field of a good form. The reason is the start of the message and not
  // always its full text. Language also gets a path to a file that is not a language file, and
  // 9999999999 is a whole number but above 2147483647, yet it gets the same message as a
  // non-number.
  const struct {
    const char* field;
    const char* value;
    const char* reason;
  } cases[] = {
      {"Language", "fr", "Choose one of the language files of the site."},
      {"Language", "../../data/news.db", "Choose one of the language files of the site."},
      {"STimeOut", "0", "A whole number of at least 1."},
      {"STimeOut", "1.5", "A whole number of at least 1."},
      {"STimeOut", "ten", "A whole number of at least 1."},
      {"STimeOut", "9999999999", "A whole number of at least 1."},
      {"YourDomain", "http://x.example", "A host name or address with an optional port"},
      {"YourDomain", "x.example/\"><script>", "A host name or address with an optional port"},
      {"YourDomain", "", "A host name or address with an optional port"},
      {"WordSize", "-3", "A whole number of at least 1."},
      {"ReviewCount", "", "A whole number of at least 1."},
      {"RemoteImageSavePath", "../outside", "Folder names separated by"},
      {"RemoteImageSavePath", "/etc", "Folder names separated by"},
      {"RemoteImageSavePath", "a//b", "Folder names separated by"},
      {"RemoteImageSavePath", "a\\b", "Folder names separated by"},
      {"IndexPath", "", "A file path below the site root"},
      {"IndexPath", "/tmp/index.htm", "A file path below the site root"},
      {"IndexPath", "../index.htm", "A file path below the site root"},
      {"IframeHosts", "www.video.example/\"><script>", "Host names only"},
      {"IframeHosts", "https://www.video.example", "Host names only"},
  };
  // Read once before the loop. As nothing may be stored in between, the same text serves for every
  // case.
  const std::string before = stored();
  for (const auto& c : cases) {
    auto res = site.post("/admin/base/Config.asp", with(good_form(), c.field, c.value));
    ASSERT_TRUE(res) << c.field;
    EXPECT_EQ(res->status, 400) << c.field << " " << c.value;
    const std::string at_field = "<span class=\"error\" id=\"e-" + std::string(c.field) + "\">";
    const size_t at = res->body.find(at_field);
    ASSERT_NE(at, std::string::npos) << c.field << " " << c.value;
    // The search starts at the error element and has to succeed right behind its opening tag, so a
    // reason standing elsewhere on the page does not count.
    EXPECT_EQ(res->body.find(c.reason, at), at + at_field.size()) << c.field << " " << c.value;
    // Searching backwards finds the last error element of the page, which has to be this one. The
    // 6 is the length of the opening bracket, the word span and the space before the class
    // attribute.
    EXPECT_EQ(res->body.rfind("class=\"error\" id=\"e-"), at + 6)
        << "only the bad field is marked: " << c.field;
    // What was typed comes back.
    if (std::string(c.field) != "Language") {
      // Language is left out because its choices are a fixed list, in which a refused value such
      // as fr has no entry to come back as.
      EXPECT_EQ(field_value(res->body, c.field), c.value) << c.field;
    }
    EXPECT_EQ(stored(), before) << c.field << " " << c.value;
  }
  // Most of the refused forms still carried the valid folder pictures/remote, so this shows that
  // folders are not made before the whole form has passed.
  EXPECT_FALSE(std::filesystem::exists(site.paths().site_root / "pictures"));
}

TEST_F(ConsoleSettingsTest, ThePublicScriptsSettingsAreStoredAndAnUntickedBoxTurnsThemOff) {
  auto saved = site.post(
      "/admin/base/Config.asp",
      with(with(with(good_form(), "SearchTemplet", "<h1>[qx:keyword]</h1>"), "ClickOnce", "1"),
           "ReviewAudit", "1"));
  ASSERT_EQ(saved->status, 200);
  // A lambda, because the same columns are read after both saves; it opens the database anew each
  // time.
  const auto read = [&] {
    return store::Database::open(site.paths().db)
        .query("SELECT SearchTemplet || '|' || ClickOnce || '|' || ReviewAudit FROM Config")
        .field(0)
        .text();
  };
  EXPECT_EQ(read(), "<h1>[qx:keyword]</h1>|-1|-1");
  EXPECT_NE(
      site.get("/admin/base/Config.asp")->body.find("name=\"ReviewAudit\" value=\"1\" checked"),
      std::string::npos);
  EXPECT_EQ(field_value(site.get("/admin/base/Config.asp")->body, "SearchTemplet"),
            "<h1>[qx:keyword]</h1>");
  // The plain form lacks these three fields, and a save replaces them instead of keeping the old
  // values: the template becomes empty and both boxes turn to 0.
  ASSERT_EQ(site.post("/admin/base/Config.asp", good_form())->status, 200);
  EXPECT_EQ(read(), "|0|0");
}

TEST_F(ConsoleSettingsTest, TheFrameHostsAreStoredAndShown) {
  auto saved = site.post("/admin/base/Config.asp",
                         with(good_form(), "IframeHosts", "www.video.example, maps.example"));
  ASSERT_EQ(saved->status, 200) << saved->body;
  // The list is kept as typed, including the space after the comma, so what is stored and what the
  // form shows again are the same text.
  EXPECT_EQ(store::Database::open(site.paths().db)
                .query("SELECT IframeHosts FROM Config")
                .field(0)
                .text(),
            "www.video.example, maps.example");
  EXPECT_EQ(field_value(site.get("/admin/base/Config.asp")->body, "IframeHosts"),
            "www.video.example, maps.example");
}

TEST_F(ConsoleSettingsTest, AFormFromAnotherSiteChangesNothing) {
  const std::string before = stored();
  // The session is still the administrator's and the form is valid, so only the two headers, which
  // browsers set to tell where a request comes from, can cause the refusal.
  auto res = site.post("/admin/base/Config.asp", good_form(),
                       {{"Origin", "http://elsewhere.example"}, {"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(res);
  EXPECT_NE(res->status, 200);
  EXPECT_EQ(stored(), before);
}

TEST_F(ConsoleSettingsTest, AUserWhoIsNotAdminIsRefused) {
  {
    // The inner block closes this handle before the login and the reads that follow.
    store::Database db = store::Database::open(site.paths().db);
    db.execute(
        "INSERT INTO UserManage (UserName, UserPassword, Purview, SystemSet) VALUES "
        "('editor', ?, 'IUser', 'news|add,news|del')",
        {store::hash_password("editor pass")});
  }
  site.log_in("editor", "editor pass");
  const std::string before = stored();
  auto page = site.get("/admin/base/Config.asp");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  EXPECT_NE(page->body.find("Only administrators"), std::string::npos);
  // The refusal page must not carry the form either, since its fields would show the current
  // settings to someone who may not see them.
  EXPECT_FALSE(field_value(page->body, "YourDomain").has_value());
  auto post = site.post("/admin/base/Config.asp", good_form());
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  EXPECT_EQ(stored(), before);
}

TEST_F(ConsoleSettingsTest, TheEventLogShowsTheNewestHundredAPageWithLinksAndMarksErrors) {
  {
    // The block ends the stream's life, which flushes and closes the file before the page is
    // requested. The total expected below is exactly 250, so the log has to start without entries.
    std::ofstream log(site.paths().events, std::ios::app);
    // At a hundred a page, newest first, the entries fall into 250 to 151, 150 to 51 and 50 to 1.
    // The word entry after the number keeps OrvoPro-1 from matching OrvoPro-151.
    for (int i = 1; i <= 250; ++i) log << "2024-01-01 10:00:00 OrvoPro-" << i << " entry\n";
  }
  auto home = site.get("/admin/base/menu.asp");
  ASSERT_TRUE(home);
  EXPECT_NE(home->body.find("href=\"/admin/base/Events.asp\" id=\"events-link\""),
            std::string::npos);
  EXPECT_NE(home->body.find("id=\"home-settings\""), std::string::npos);

  // This has to be the first look at the log, since the mark for new entries is expected here. It
  // is gone on page 3 afterwards, although those entries were not shown yet.
  auto first = site.get("/admin/base/Events.asp");
  ASSERT_TRUE(first);
  const std::string& page = first->body;
  EXPECT_NE(page.find("Page 1 of 3, 250 entries in all"), std::string::npos);
  const size_t newest = page.find("OrvoPro-250 entry");
  ASSERT_NE(newest, std::string::npos);
  EXPECT_LT(newest, page.find("OrvoPro-151 entry"));
  EXPECT_EQ(page.find("OrvoPro-150 entry"), std::string::npos);
  EXPECT_NE(page.find("<li class=\"error-entry new\"><strong class=\"tag error\">error</strong>"),
            std::string::npos);
  EXPECT_NE(page.find("href=\"/admin/base/Events.asp?Page=2\" id=\"page-2\""), std::string::npos);
  EXPECT_NE(page.find("href=\"/admin/base/Events.asp?Page=3\" id=\"page-3\""), std::string::npos);

  auto last = site.get("/admin/base/Events.asp?Page=3");
  ASSERT_TRUE(last);
  EXPECT_NE(last->body.find("Page 3 of 3"), std::string::npos);
  EXPECT_LT(last->body.find("OrvoPro-50 entry"), last->body.find("OrvoPro-1 entry"));
  EXPECT_EQ(last->body.find("OrvoPro-51 entry"), std::string::npos);
  // Read once, nothing is new any more.
  EXPECT_EQ(last->body.find(" new\">"), std::string::npos);

  // A page beyond the last, a negative one and one that is not a number are answered with a normal
  // page and not an error.
  for (const char* odd : {"?Page=99", "?Page=-1", "?Page=x"}) {
    auto res = site.get(std::string("/admin/base/Events.asp") + odd);
    ASSERT_TRUE(res) << odd;
    EXPECT_EQ(res->status, 200) << odd;
  }
}

}  // namespace
}  // namespace orvo::testing
