// The values of the editor's fields: empty for a new article, read from a
// stored one, or as a posted form sent them (to show a refused form again
// as it was typed, or to preview it). Field names are the article form's:
// Title, sTitle, TitleColor, sTitleColor, CategoryID, CategoryName, Content,
// Keyword, Author, Editer, Source, SourceUrl, Date, Click, SpecialtyNewsID,
// PicPath, PicDepict, ObjUrl, TitleNews, NewsRate, NotPage, recommend,
// Auditing; for a change also NewsID, FileName, DatePath, OldSpecialtyNewsID
// and Version (the RowVersion it was opened on); for a draft DraftID.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/web_host.h"
#include "store/database.h"

namespace orvo::console {

struct ArticleForm {
  bool modify = false;
  std::string news_id, file_name, date_path, old_specialty;
  std::string draft_id;  // the draft the form edits, "" for none
  std::string version;   // the article's RowVersion when the form was opened
  std::string chain, category_name;
  std::string title, title_color, subtitle, subtitle_color, content;
  std::string keywords, author, editor, source, source_url, date, click, specialty;
  std::string pic_path, pic_depict, obj_url;
  std::string rate;  // digits, "13"
  bool not_page = false, headline = false, recommended = false, approved = false;
};

ArticleForm new_article_form(std::string chain, std::string category_name);

// The stored article, or nullopt when `news_id` names none.
std::optional<ArticleForm> stored_article_form(store::Database& db, const std::string& news_id);

// A News column's text by its name, from wherever the row is kept.
using ColumnText = std::function<std::string(const char* column)>;

// The texts of `f` that an article's columns give (Title, Content, sTitle,
// the colours, Keyword, InputDate, Source, SourceUrl, Author, Editer,
// SpecialtyNewsID, ObjUrl, PicPath, PicDepict, NewsRate, TitleNews): the one
// mapping for a stored article and a kept version of it.
void fill_from_columns(ArticleForm& f, const ColumnText& column);

// The form as posted; `result` "Modify" makes it a change.
ArticleForm posted_article_form(const host::Request& fields);

// The placement digits of a NewsRate value ("1, 3" from tick boxes gives "13").
std::string rate_digits(std::string_view posted);

}  // namespace orvo::console
