/*
 * Lays an article form out as a list of name and value items, using the field names that
 * posted_article_form reads, so a form sent back this way fills the same values again. Texts go
 * out even when empty, while a tick box is present only when set.
 */
#include "console/articles/article_fields.h"

namespace orvo::console {

View hidden_article_fields(const ArticleForm& f) {
  View items = View::list();
  const auto field = [&](const char* name, const std::string& value) {
    items.add(View().set("name", name).set("value", value));
  };
  field("result", f.modify ? "Modify" : "ADD");
  // A new article has no stored row to identify, so these go only with a change.
  if (f.modify) {
    field("NewsID", f.news_id);
    field("FileName", f.file_name);
    field("DatePath", f.date_path);
    field("OldSpecialtyNewsID", f.old_specialty);
    field("Version", f.version);
  }
  field("CategoryID", f.chain);
  field("CategoryName", f.category_name);
  field("Title", f.title);
  field("TitleColor", f.title_color);
  field("sTitle", f.subtitle);
  field("sTitleColor", f.subtitle_color);
  field("Content", f.content);
  field("Keyword", f.keywords);
  field("Author", f.author);
  field("Editer", f.editor);
  field("Source", f.source);
  field("SourceUrl", f.source_url);
  field("Date", f.date);
  field("Click", f.click);
  field("SpecialtyNewsID", f.specialty);
  field("NewsRate", f.rate);
  field("PicPath", f.pic_path);
  field("PicDepict", f.pic_depict);
  field("ObjUrl", f.obj_url);
  // Boxes the editor leaves unticked send nothing.
  if (f.headline) field("TitleNews", "True");
  // The reader takes a missing box as unticked, so absence carries the "no".
  if (f.recommended) field("recommend", "Yes");
  if (f.approved) field("Auditing", "Yes");
  if (f.not_page) field("NotPage", "Yes");
  return items;
}

}  // namespace orvo::console
