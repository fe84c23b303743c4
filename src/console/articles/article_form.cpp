/*
 * Builds an ArticleForm from defaults, from a stored row or from posted fields. Column names and
 * posted names differ in places (InputDate against Date), so each source has its own mapping. Both
 * mappings pass the rate through rate_digits, which gives it one shape whichever way it came.
 */
#include "console/articles/article_form.h"

#include "base/text.h"
#include "store/articles.h"

namespace orvo::console {

namespace {

// A ticked box: any value but the ones the engine reads as no.
bool ticked(const std::string& value) {
  // Blanks and case do not count: " No " is unticked, "Yes" and "1" are ticked.
  const std::string v = text::to_lower(text::trim(value));
  return !(v.empty() || v == "0" || v == "false" || v == "no" || v == "off");
}

}  // namespace

// Keeps each digit once, in the order first met, and drops everything else: "3, 1, 3" gives "31".
std::string rate_digits(std::string_view posted) {
  std::string digits;
  for (const char c : posted)
    if (c >= '0' && c <= '9' && digits.find(c) == std::string::npos) digits += c;
  return digits;
}

// Sets only what the columns give and leaves the ids, version, category, clicks, recommended and
// approved as they were, so the caller fills those itself.
void fill_from_columns(ArticleForm& f, const ColumnText& column) {
  f.title = column("Title");
  f.title_color = column("TitleColor");
  f.subtitle = column("sTitle");
  f.subtitle_color = column("sTitleColor");
  f.content = column("Content");
  f.keywords = column("Keyword");
  f.author = column("Author");
  f.editor = column("Editer");
  f.source = column("Source");
  f.source_url = column("SourceUrl");
  f.date = column("InputDate");
  f.specialty = column("SpecialtyNewsID");
  f.pic_path = column("PicPath");
  f.pic_depict = column("PicDepict");
  f.obj_url = column("ObjUrl");
  f.rate = rate_digits(column("NewsRate"));
  f.headline = column("TitleNews") == "True";
}

ArticleForm new_article_form(std::string chain, std::string category_name) {
  ArticleForm f;
  f.chain = std::move(chain);
  f.category_name = std::move(category_name);
  f.click = "0";
  f.specialty = "0";
  return f;
}

std::optional<ArticleForm> stored_article_form(store::Database& db, const std::string& news_id) {
  store::Cursor c = store::articles::whole_row(db, news_id);
  if (c.eof()) return std::nullopt;
  // Reads through the open cursor by reference, so it is usable only while `c` stands on the row.
  const auto field = [&](const char* name) { return c.field(name).text(); };
  ArticleForm f;
  f.modify = true;
  f.news_id = field("NewsID");
  f.file_name = field("FileName");
  f.date_path = field("DatePath");
  f.version = field("RowVersion");
  f.chain = field("CategoryID");
  f.click = field("Click");
  fill_from_columns(f, field);
  // Must follow fill_from_columns, which sets the specialty; copied earlier, the old value would
  // be empty.
  f.old_specialty = f.specialty;
  f.recommended = c.field("Recommend").truth();
  f.approved = c.field("Auditing").truth();
  return f;
}

// Reads the request alone and checks nothing against the store; a field the form did not send
// should be read as unticked or blank by the code that uses the result.
ArticleForm posted_article_form(const host::Request& r) {
  ArticleForm f;
  f.modify = r.value("result") == "Modify";
  f.news_id = r.value("NewsID");
  f.draft_id = r.value("DraftID");
  f.file_name = r.value("FileName");
  f.date_path = r.value("DatePath");
  f.old_specialty = r.value("OldSpecialtyNewsID");
  // Taken from the post, not read anew, so it still tells which RowVersion the editor opened.
  f.version = r.value("Version");
  f.chain = r.value("CategoryID");
  f.category_name = r.value("CategoryName");
  f.title = r.value("Title");
  f.title_color = r.value("TitleColor");
  f.subtitle = r.value("sTitle");
  f.subtitle_color = r.value("sTitleColor");
  f.content = r.value("Content");
  f.keywords = r.value("Keyword");
  f.author = r.value("Author");
  f.editor = r.value("Editer");
  f.source = r.value("Source");
  f.source_url = r.value("SourceUrl");
  f.date = r.value("Date");
  f.click = r.value("Click");
  f.specialty = r.value("SpecialtyNewsID");
  f.pic_path = r.value("PicPath");
  f.pic_depict = r.value("PicDepict");
  f.obj_url = r.value("ObjUrl");
  f.rate = rate_digits(r.value("NewsRate"));
  // Only the exact text "Yes" counts here, unlike the boxes that go through ticked.
  f.not_page = r.value("NotPage") == "Yes";
  f.headline = !r.value("TitleNews").empty();
  f.recommended = ticked(r.value("recommend"));
  f.approved = ticked(r.value("Auditing"));
  return f;
}

}  // namespace orvo::console
