/*
 * Drives a served instance over HTTP as a browser would. The constructor starts it with two
 * categories, log_in stores the session cookie, and later requests send that cookie along.
 * Articles can also be put straight into the database, and two helpers read form values and ids
 * back out of the returned pages.
 */
#include "console/console_site.h"

#include <re2/re2.h>

#include "base/text.h"
#include "store/database.h"

namespace orvo::testing {

namespace {

// The ampersand entity must be decoded last. Otherwise &amp;lt; would first become &lt; and then a
// bracket, although the browser shows it as &lt;.
std::string unescape(std::string s) {
  for (const auto& [from, to] : {std::pair{"&lt;", "<"},
                                 {"&gt;", ">"},
                                 {"&quot;", "\""},
                                 {"&apos;", "'"},
                                 {"&#39;", "'"},
                                 {"&amp;", "&"}})
    s = text::replace_all(s, from, to);
  return s;
}

// Two categories: News 1, and its sub-category Sports 1,2.
void add_categories(store::Database& db) {
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet, CategoryIndexTemplet, UpParentCategory) VALUES "
      "(1, '0', 'news', 'News', 'htm', 20, "
      "'<html><head><title>[qx:title]</title></head><body><h1>[qx:title]</h1>[qx:content]"
      "</body></html>', '<ul>[qx:loop qx:newscount=5][qx:title][/qx:loop]</ul>', ''), "
      "(2, '1', 'sports', 'Sports', 'htm', 20, '<h2>[qx:title]</h2>[qx:content]', '', '1')");
}

}  // namespace

// The server receives a pointer to clock_, so clock_ has to stay declared before served_: members
// are built in that order and destroyed in reverse.
ConsoleSite::ConsoleSite()
    : served_({.admin_password = kPassword, .clock = &clock_, .prepare = add_categories}) {}

httplib::Headers ConsoleSite::headers() const {
  httplib::Headers h;
  // Before a login, or after forget_cookie, no Cookie header is sent at all.
  if (!cookie_.empty()) h.emplace("Cookie", cookie_);
  return h;
}

void ConsoleSite::log_in(const std::string& name, const std::string& password) {
  cookie_ = served_.log_in(name, password);
}

httplib::Result ConsoleSite::get(const std::string& target) const {
  return client().Get(target, headers());
}

httplib::Result ConsoleSite::post(const std::string& path, const httplib::Params& fields) const {
  return post(path, fields, {});
}

httplib::Result ConsoleSite::post(const std::string& path, const httplib::Params& fields,
                                  const httplib::Headers& extra) const {
  httplib::Headers h = headers();
  h.emplace("Origin", origin());
  h.emplace("Sec-Fetch-Site", "same-origin");
  // Headers is a multimap, so inserting alone would send the default beside the caller's value.
  // Erasing all the names first, in a separate loop, also keeps several extra headers that share
  // one name.
  for (const auto& header : extra) h.erase(header.first);
  for (const auto& header : extra) h.insert(header);
  return client().Post(path, h, fields);
}

httplib::Result ConsoleSite::post_multipart(const std::string& path,
                                            const httplib::MultipartFormDataItems& items) const {
  httplib::Headers h = headers();
  // Unlike post, this sends Origin without Sec-Fetch-Site.
  h.emplace("Origin", origin());
  return client().Post(path, h, items);
}

long long ConsoleSite::add_article(const std::string& chain, const std::string& title,
                                   const std::string& date, bool approved,
                                   const std::string& author, const std::string& keywords) {
  // Opens its own connection for each call, and RETURNING hands back the new NewsID without a
  // second query.
  store::Database db = served_.open_db();
  return db
      .query(
          "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, PageNo, "
          "InputUser, Auditing, Author, Keyword, TitleNews) VALUES (?, ?, '<p>x</p>', ?, ?, "
          "'20240101', 1, 'admin', ?, ?, ?, 'false') RETURNING NewsID",
          {chain, title, date, "f" + std::to_string(++articles_added_),
           store::Value::yes_no(approved), author, keywords})
      .field(0)
      .integer();
}

std::optional<std::string> field_value(const std::string& page, const std::string& name) {
  // Quoting the name keeps characters such as brackets or dots from acting as pattern syntax.
  const std::string quoted = RE2::QuoteMeta(name);
  std::string value;
  // Attributes may come in either order, so name before value is tried first, then value before
  // name, and a textarea last. Excluding the closing bracket keeps a match inside one tag, and
  // (?s) lets the textarea's text span lines.
  if (RE2::PartialMatch(page, "<input[^>]*\\sname=\"" + quoted + "\"[^>]*\\svalue=\"([^\"]*)\"",
                        &value) ||
      RE2::PartialMatch(page, "<input[^>]*\\svalue=\"([^\"]*)\"[^>]*\\sname=\"" + quoted + "\"",
                        &value) ||
      RE2::PartialMatch(page, "(?s)<textarea[^>]*\\sname=\"" + quoted + "\"[^>]*>(.*?)</textarea>",
                        &value))
    return unescape(value);
  return std::nullopt;
}

bool has_id(const std::string& page, const std::string& id) {
  return page.find("id=\"" + id + "\"") != std::string::npos;
}

}  // namespace orvo::testing
