/*
 * Builds the small site that the page tests share. The constructor stores the categories and
 * settings, and article and add_news supply matching articles, one as a value for the writers and
 * one as a database row. page opens a request whose desk the writers run on.
 */
#include "pages/page_fixture.h"

#include "support/free_file_name.h"

namespace orvo::testing {

PageSite::PageSite() {
  db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize) VALUES "
      "(3, '0', 'news', 'News', 'htm', 20), (17, '3', 'sports', 'Sports', 'htm', 20)");
  // The word size is far above the length of the test bodies, so they split only at explicit
  // markers.
  db().execute("UPDATE Config SET WordSize = 3000, YourDomain = 'www.example', ReviewCount = 2");
  std::filesystem::create_directories(root() / "news" / "sports");
}

PageSite::Page PageSite::page(host::FieldList query) {
  Page p;
  p.run = request(std::move(query));
  p.ctx = std::make_unique<front::Context>(p.run->objects());
  // A connection of its own to the same file: what a test changes through db() is seen by the
  // writers.
  p.ctx->database = store::Database::open(db_file());
  p.ctx->language = "en";
  return p;
}

pages::Article PageSite::article(const std::string& body, const std::string& templ) {
  pages::Article a;
  a.title = "Derby day";
  a.short_title = "A draw";
  a.keywords = "derby|city";
  a.source = "Wire";
  a.author = "Ann";
  a.editor = "Ed";
  a.date = "2005-03-01 09:30:05";
  a.file_name = "093005";
  a.date_path = "20050301";
  // The chain and folder_path must agree with the categories stored by the constructor.
  a.chain = {"3", "17"};
  a.folder_path = "news/sports/";
  a.templet = templ;
  a.body = body;
  return a;
}

long PageSite::add_news(const std::string& title, const std::string& keyword,
                        const std::string& date, const std::string& chain, bool approved,
                        const std::string& file) {
  // The date folder of the date ("2005-03-01 ..." gives "20050301").
  std::string date_path;
  for (char c : date.substr(0, 10))
    if (c != '-') date_path += c;
  // free_file_name is given the chain and date folder along with the wanted name; the database
  // assigns the NewsID returned.
  return static_cast<long>(
      db().query("INSERT INTO News (CategoryID, Title, Keyword, InputDate, FileName, DatePath, "
                 "Auditing, sTitle) VALUES (?, ?, ?, ?, ?, ?, ?, 'sub') RETURNING NewsID",
                 {chain, title, keyword, date, free_file_name(db(), chain, date_path, file),
                  date_path, store::Value::yes_no(approved)})
          .field(0)
          .integer());
}

}  // namespace orvo::testing
