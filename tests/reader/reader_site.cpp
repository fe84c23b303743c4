/*
 * Runs a served demo site for tests and acts as its browser. Requests go through get() and post(),
 * which add the session cookie once log_in() has stored one; run_engine() logs in first and then
 * posts to the administration page. Article rows are inserted straight into the database, past the
 * server.
 */
#include "reader/reader_site.h"

namespace orvo::testing {

ReaderSite::ReaderSite(std::vector<std::string> trusted_proxies,
                       std::optional<pages::SitemapPace> sitemap_writer)
    : served_({.admin_password = kPassword,
               .demo = true,
               .clock = &clock_,
               .configure = [proxies = std::move(trusted_proxies)](
                                host::HttpHostOptions& o) { o.https.trusted_proxies = proxies; },
               .sitemap_writer = sitemap_writer}) {
  // The scripts' built-in search look, not the demo theme's.
  db().execute("UPDATE Config SET SearchTemplet = ''");
}

httplib::Result ReaderSite::get(const std::string& target, const httplib::Headers& extra) const {
  httplib::Headers h = extra;
  if (!cookie_.empty()) h.emplace("Cookie", cookie_);
  return served_.client().Get(target, h);
}

httplib::Result ReaderSite::post(const std::string& path, const httplib::Params& fields,
                                 const httplib::Headers& extra) const {
  httplib::Headers h{{"Origin", origin()}, {"Sec-Fetch-Site", "same-origin"}};
  if (!cookie_.empty()) h.emplace("Cookie", cookie_);
  // Headers is a multimap, so a plain insert would leave the default beside the caller's value.
  // All names are erased before any is inserted, so that a caller may pass two headers of one name
  // and keep both.
  for (const auto& header : extra) h.erase(header.first);
  for (const auto& header : extra) h.insert(header);
  return served_.client().Post(path, h, fields);
}

void ReaderSite::log_in() {
  if (cookie_.empty()) cookie_ = served_.log_in("admin", kPassword);
}

httplib::Result ReaderSite::run_engine(const httplib::Params& fields) {
  log_in();
  return post("/admin/news/NewsSave.asp", fields);
}

// The file name comes from a counter ("t1", "t2", ...), so articles added by one ReaderSite do not
// collide in their folder.
long long ReaderSite::add_article(const std::string& chain, const std::string& title,
                                  const std::string& content, const std::string& date,
                                  bool approved, const std::string& keywords) {
  store::Database database = db();
  return database
      .query(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, DatePath, "
          "PageNo, InputUser, Auditing, TitleNews) VALUES (?, ?, ?, ?, ?, ?, '20260101', 1, "
          "'admin', ?, 'false') RETURNING NewsID",
          {chain, title, content, keywords, date, "t" + std::to_string(++added_),
           store::Value::yes_no(approved)})
      .field(0)
      .integer();
}

std::string path_of(const std::string& address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos) return address;
  const size_t slash = address.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : address.substr(slash);
}

}  // namespace orvo::testing
