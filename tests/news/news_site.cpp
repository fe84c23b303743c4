/*
 * Serves an instance over HTTP with two categories and three extra users, and gives tests short
 * ways to send the article form and look at the result. `article` and `change` build the fields,
 * and `post` logs in and sends them. `add` joins these steps and returns the new NewsID, while
 * `stored` reads the database directly, so a test need not rely on the answer page alone.
 */
#include "news/news_site.h"

namespace orvo::testing {

namespace {

// The test's image servers are on loopback, which only an allow list opens.
host::DeploymentSettings loopback_allowed() {
  host::DeploymentSettings settings;
  settings.fetch_allow = {"127.0.0.0/8"};
  return settings;
}

}  // namespace

// The header declares `clock`, `site` and `db` in this order, and they must stay so: the site
// takes the clock's address, and the database is opened at a path the site supplies.
NewsSite::NewsSite()
    : site(app::run_component, &clock, loopback_allowed()),
      db(store::Database::open(site.paths().db)) {
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet, UpParentCategory) VALUES "
      "(3, '0', 'news', 'News', 'htm', 20, '<h1>[qx:title]</h1>', ''), "
      "(17, '3', 'sports', 'Sports', 'htm', 20, '<h2>[qx:title]</h2>[qx:content]', '3')");
  db.execute("UPDATE Config SET RemoteImageSavePath = ''");
  for (const char* writer : {"writer", "other"})
    app::set_user(
        site.paths().root, writer,
        {.password = std::string("secret of ") + writer, .system_set = "news|add,news|modify"});
  app::set_user(
      site.paths().root, "approver",
      {.password = "secret of approver", .system_set = "news|add,news|modify,news|auditing"});
}

std::string NewsSite::log_in(const std::string& user) const {
  // The prefix must match the passwords set in the constructor; "admin" has the password of the
  // HTTP fixture instead.
  return site.log_in(user, user == "admin" ? HttpFixture::kPassword : "secret of " + user);
}

std::string NewsSite::post_in(const std::string& cookie, const httplib::Params& fields) const {
  auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, fields);
  // A failed connection gives this text rather than a null result, so a test's search of the page
  // fails with something readable.
  return res ? res->body : "no answer";
}

httplib::Params NewsSite::article(const std::string& result, const std::string& title,
                                  const std::string& content) {
  return {{"result", result},
          {"CategoryID", "3,17"},
          {"CategoryName", "Sports"},
          {"Title", title},
          {"Content", content}};
}

httplib::Params NewsSite::change(const std::string& id, const std::string& title,
                                 const std::string& content) {
  httplib::Params p = article("Modify", title, content);
  p.emplace("NewsID", id);
  // The names are read from the row, so the form matches the files the article has at that moment.
  p.emplace("FileName", stored(id, "FileName").text());
  p.emplace("DatePath", stored(id, "DatePath").text());
  return p;
}

std::string NewsSite::add(const std::string& user, const std::string& title,
                          const std::string& content) {
  const std::string page = post(user, article("ADD", title, content));
  EXPECT_NE(page.find("The article has been added."), std::string::npos) << page;
  // The highest NewsID is the new article only as long as nothing else is added between the post
  // and this query.
  return db.query("SELECT max(NewsID) FROM News").field(0).text();
}

store::Value NewsSite::stored(const std::string& id, const char* column) {
  return db.query("SELECT * FROM News WHERE NewsID = ?", {id}).field(column);
}

}  // namespace orvo::testing
