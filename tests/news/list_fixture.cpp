/*
 * Sets up the site that the list tests work on and runs their requests against the administration
 * page within the process. The constructor stores categories, templates and three users and keeps
 * the users' sessions by name; as() looks them up there, so an unknown name throws. publish()
 * writes rows and files itself instead of going through the page, which lets a test choose page
 * numbers, owners and file names freely.
 */
#include "news/list_fixture.h"

#include "app/language_texts.h"
#include "engine/component.h"

namespace orvo::testing {

ListSite::ListSite() {
  write_file(root() / "admin" / "language" / "en", app::language_file_xml("en"));
  db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet, "
      "CategoryIndexTemplet, CategorySubPageTemplet, UpParentCategory) VALUES "
      "(3, '0', 'news', 'News', 'htm', 20, '<h1>[qx:title]</h1>', 'news index', 'news sub', ''), "
      "(17, '3', 'sports', 'Sports', 'htm', 20, "
      "'<h1>[qx:title]</h1>[qx:content]|[qx:author]|[qx:year]', "
      "'index [qx:more]|[qx:loop qx:newscount=50][qx:title],[/qx:loop]', "
      "'sub [qx:nextpage]|[qx:loop qx:newscount=50][qx:title],[/qx:loop]', '3'), "
      "(8, '0', 'eight', 'Eight', 'shtml', 20, '<h2>[qx:title]</h2>[qx:content]', 'eight', 'eight "
      "sub', '')");
  db().execute(
      "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (1, 'special', "
      "'htm')");
  db().execute(
      "UPDATE Config SET ReviewTemplet = 'reviews of [qx:title]', YourDomain = 'www.example'");
  std::filesystem::create_directories(root() / "news" / "sports");
  // The three differ in their rights: admin is an administrator, ed has the plain keys for his own
  // articles, and boss has the `he` keys that reach those of others.
  sessions_["admin"] = add_user("admin", "Admin", "");
  sessions_["ed"] = add_user("ed", "", "news|del,news|move,news|auditing");
  sessions_["boss"] = add_user("boss", "", "news|he|del,news|he|move,news|he|auditing");
}

std::string ListSite::publish(const Published& a) {
  const std::string id =
      db().query(
              "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, "
              "PageNo, Auditing, SpecialtyNewsID, InputUser, Author) VALUES (?, ?, ?, "
              "'2005-03-01 09:30:05', ?, '20050301', ?, -1, ?, ?, 'Ann') RETURNING NewsID",
              {a.chain, a.title, "body of " + a.title, a.file_name, a.page, a.topic, a.user})
          .field(0)
          .text();
  db().execute(
      "INSERT INTO Review (NewsID, ReviewName, InputDate) VALUES (?, 'r', '2005-03-02 00:00:00')",
      {id});
  // Chains other than "3" all go below news/sports, "8" included.
  const auto folder = root() / (a.chain == "3" ? "news" : "news/sports") / "20050301";
  // Three pages of 093005 become 093005.htm, 093005-2.htm and 093005-3.htm; the first has no
  // number.
  for (int n = 1; n <= a.pages; ++n)
    write_file(folder / (a.file_name + (n > 1 ? "-" + std::to_string(n) : "") + ".htm"), "page");
  write_file(folder / ("qx-" + a.file_name + "-1.htm"), "review");
  return id;
}

std::unique_ptr<RequestRun> ListSite::as(const std::string& user, host::FieldList query,
                                         const std::function<void(front::ObjectContext&)>& adjust) {
  auto r = request(std::move(query), {}, sessions_.at(user));
  front::ObjectContext objects = r->objects();
  if (adjust) adjust(objects);
  // The page works on the objects of `r`, which therefore has to live until I_init() is done; the
  // caller then reads the response from it.
  engine::OrvoPronewssave page(objects);
  page.I_init();
  return r;
}

host::FieldList ListSite::list_query(host::FieldList extra) {
  host::FieldList q = {{"CategoryPath", "sports"},
                       {"CategoryName", "Sports"},
                       {"CategoryID", "3,17"},
                       {"UpParentCategoryID", "3"}};
  // Appending keeps repeated names, so several DelID fields stay separate.
  q.insert(q.end(), extra.begin(), extra.end());
  return q;
}

}  // namespace orvo::testing
