/*
 * Names the kept text that belongs to an editor form, and turns such a name back into the address
 * of an editor. The two mappings must agree: a prefix added to one needs its branch in the other.
 */
#include "console/articles/autosave_target.h"

#include "base/escape.h"
#include "base/text.h"
#include "console/frame/links.h"
#include "console/frame/record_id.h"
#include "store/autosave.h"

namespace orvo::console {

std::string autosave_target(const host::Request& fields) {
  // NewsID wins over DraftID. An id that fails whole_id counts as absent, so with no valid NewsID
  // and DraftID=7 the result is "draft:7".
  const std::string news_id = fields.value("NewsID");
  if (whole_id(news_id)) return "news:" + news_id;
  const std::string draft_id = fields.value("DraftID");
  if (whole_id(draft_id)) return "draft:" + draft_id;
  return "new";
}

void drop_stored_autosave(store::Database& db, const std::string& user,
                          const host::Request& fields) noexcept {
  try {
    store::autosave::drop(db, user, autosave_target(fields));
  } catch (const std::exception&) {
    // The article is stored; its kept text going too is a comfort, not a need.
  }
}

std::string first_field(const host::FieldList& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (text::iequals(key, name)) return value;
  return "";
}

std::string autosave_editor_url(std::string_view target, const host::FieldList& fields) {
  // The colon keeps plain "new" out of this branch; 5 and 6 below are the prefix lengths.
  if (target.starts_with("news:")) return article_editor_url(target.substr(5));
  if (target.starts_with("draft:"))
    return std::string(kEditorPath) + "?DraftID=" + text::encode_url_component(target.substr(6));
  return new_article_url(first_field(fields, "CategoryName"), first_field(fields, "CategoryID"));
}

}  // namespace orvo::console
