/*
 * Converts between the editor's form and the single string a draft stores. Reading back goes
 * through the same parser as a posted form, so both give an ArticleForm by the same rules.
 */
#include "console/articles/draft_fields.h"

#include "base/escape.h"
#include "base/text.h"
#include "host/form_reader.h"

namespace orvo::console {

namespace {

// Only names listed here survive in a draft; a field added to the editor is lost on saving until
// it is added here.
constexpr const char* kArticleFields[] = {
    "CategoryID", "CategoryName", "Title",           "TitleColor", "sTitle",    "sTitleColor",
    "Content",    "Keyword",      "Author",          "Editer",     "Source",    "SourceUrl",
    "Date",       "Click",        "SpecialtyNewsID", "PicPath",    "PicDepict", "ObjUrl",
    "TitleNews",  "NewsRate",     "NotPage",         "recommend",  "Auditing"};

}  // namespace

std::string draft_fields_of(const host::Request& posted) {
  std::string text;
  // Items count from 1, and an absent field adds nothing. The values 3 and 8 of one name give
  // "name=3&name=8".
  for (const char* name : kArticleFields)
    for (int i = 1; i <= posted.count(name); ++i) {
      if (!text.empty()) text += '&';
      text += name;
      text += '=';
      text += text::encode_url_component(posted.item(name, i));
    }
  return text;
}

store::drafts::Content draft_content_of(const host::Request& posted) {
  // Only the title column is trimmed; the string beside it keeps the title as typed.
  return {posted.value("CategoryID"), std::string(text::trim(posted.value("Title"))),
          draft_fields_of(posted)};
}

host::FieldList fields_of_draft(const std::string& fields) {
  return host::parse_urlencoded(fields);
}

ArticleForm draft_article_form(const store::drafts::Draft& draft) {
  const host::FieldRequest stored({}, fields_of_draft(draft.fields), {});
  ArticleForm form = posted_article_form(stored);
  // The stored string holds no action or ids, so both are set here.
  form.modify = false;
  form.draft_id = std::to_string(draft.id);
  return form;
}

}  // namespace orvo::console
