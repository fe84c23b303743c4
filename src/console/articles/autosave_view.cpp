#include "console/articles/autosave_view.h"

#include "console/articles/autosave_target.h"
#include "host/form_reader.h"
#include "host/session_store.h"
#include "store/autosave.h"
#include "store/settings.h"

namespace orvo::console {

namespace {

constexpr int kSecondsBetweenSaves = 30;

long timeout_seconds(store::Database& db) {
  store::Cursor config = store::settings::session_timeout(db);
  const long stored = config.eof() ? 0 : static_cast<long>(config.field("STimeOut").integer());
  return host::effective_timeout_minutes(stored) * 60;
}

// "An article", "Article 12", "Draft 3": what the kept text was typed into.
std::string what_of(const Texts& t, const std::string& target) {
  if (target.starts_with("news:")) return t.format("UnsavedOfArticle", {target.substr(5)});
  if (target.starts_with("draft:")) return t.format("UnsavedOfDraft", {target.substr(6)});
  return t("UnsavedOfNew");
}

}  // namespace

View autosave_settings(Frame& frame) {
  return View()
      .set("user", frame.user() ? frame.user()->name : "")
      .set("timeout", std::to_string(timeout_seconds(frame.db())))
      .set("interval", std::to_string(kSecondsBetweenSaves));
}

View unsaved_texts(Frame& frame) {
  View items = View::list();
  if (!frame.user()) return items;
  for (store::Cursor c = store::autosave::of_user(frame.db(), frame.user()->name); !c.eof();
       c.next()) {
    const std::string target = c.field("Target").text();
    const host::FieldList fields = host::parse_urlencoded(c.field("Fields").text());
    const std::string title = first_field(fields, "Title");
    items.add(View()
                  .set("target", target)
                  .set("title", title.empty() ? frame.texts()("UnsavedNoTitle") : title)
                  .set("what", what_of(frame.texts(), target))
                  .set("saved_at", c.field("SavedAt").text())
                  .set("editor_url", autosave_editor_url(target, fields)));
  }
  return items;
}

}  // namespace orvo::console
