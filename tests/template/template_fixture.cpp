/*
 * Sets up a small site in a test database, then adds articles to it and expands templates against
 * it. Both ways of expanding end in one helper, which differs only in where its connection comes
 * from and whether the database changes are rolled back. Articles must be added before the
 * expansion that should see them, and a caller gets back the expanded text together with whatever
 * was written to the response.
 */
#include "template/template_fixture.h"

#include "support/free_file_name.h"

namespace orvo::testing {

using store::Value;

TemplateSite::TemplateSite() {
  db().execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt) "
      "VALUES "
      "(3, '0', 'news', 'News', 'htm'), (17, '3', 'sports', 'Sports', 'htm'), "
      "(42, '3,17', 'football', 'Football', 'shtml')");
  db().execute("UPDATE Config SET PhotoNews = '<i>photo</i>'");
}

void TemplateSite::add(const Article& a) {
  // An unset optional becomes a default Value, so a test can tell it apart from a field set to an
  // empty string.
  const auto opt = [](const std::optional<std::string>& v) { return v ? Value(*v) : Value(); };
  // Values bind by position: the twenty in the list follow the column order, and Editer is the
  // literal at the end.
  db().execute(
      "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, PageNo, Click, "
      "Auditing, "
      "Recommend, NewsRate, SpecialtyNewsID, sTitle, TitleColor, sTitleColor, PicPath, PicDepict, "
      "TitleNews, "
      "ObjUrl, Author, Editer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "'Ed')",
      {a.chain,
       a.title,
       a.content,
       a.date,
       free_file_name(db(), a.chain, a.date_path, a.file_name),
       a.date_path,
       a.page,
       a.click,
       Value::yes_no(a.approved),
       Value::yes_no(a.recommend),
       a.rate,
       a.topic,
       opt(a.short_title),
       a.title_color,
       a.short_title_color,
       opt(a.pic_path),
       opt(a.pic_depict),
       a.title_news,
       opt(a.obj_url),
       a.author});
}

TemplateSite::Expansion TemplateSite::expand(std::string templ, const tmpl::PageInputs& page,
                                             host::FieldList query) {
  return expand_on(store::Database::open(db_file()), false, std::move(templ), page,
                   std::move(query));
}

TemplateSite::Expansion TemplateSite::expand_undone(store::ConnectionPool& pool, std::string templ,
                                                    const tmpl::PageInputs& page,
                                                    host::FieldList query) {
  return expand_on(pool.lend(), true, std::move(templ), page, std::move(query));
}

TemplateSite::Expansion TemplateSite::expand_on(store::Lease db, bool undo, std::string templ,
                                                const tmpl::PageInputs& page,
                                                host::FieldList query) {
  // The context works on the request's objects, so the request is declared first and outlives it.
  auto run = request(std::move(query));
  front::Context ctx(run->objects());
  ctx.database = std::move(db);
  Expansion e;
  if (!undo) {
    e.text = tmpl::crtemplet(ctx.desk(), templ, page);
  } else {
    // A type local to this block means the catch below takes only this deliberate exit; a real
    // error from the expansion still reaches the test. The text survives the throw because e lives
    // outside the transaction.
    struct Undo {};
    try {
      ctx.db().transaction([&] {
        e.text = tmpl::crtemplet(ctx.desk(), templ, page);
        throw Undo{};
      });
    } catch (const Undo&) {
      // Rolled back, as meant.
    }
  }
  e.errors = run->response.body();
  return e;
}

}  // namespace orvo::testing
