/*
 * Prepares the autosave data that pages show: the script's settings and the list of texts a user
 * has not yet saved. The list first copies the user's rows, then passes over those whose draft
 * already holds the same text, and parses the rest for a title and an editor address. Nothing is
 * written here, so a text passed over stays in the store.
 */
#include "console/articles/autosave_view.h"

#include <optional>
#include <vector>

#include "console/articles/autosave_draft.h"
#include "console/articles/autosave_target.h"
#include "console/frame/record_id.h"
#include "host/form_reader.h"
#include "host/session_store.h"
#include "store/autosave.h"
#include "store/settings.h"

namespace orvo::console {

namespace {

constexpr int kSecondsBetweenSaves = 30;

long timeout_seconds(store::Database& db) {
  // Without a settings row 0 goes to effective_timeout_minutes, which settles the minutes in
  // either case; the factor turns them into seconds.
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

// A draft's text that the draft holds already is saved, not unsaved: the
// home lists it among the drafts.
bool saved_in_draft(store::Database& db, const std::string& target, const std::string& fields) {
  // whole_id must come before the std::stoll below, which throws on text that is not a number.
  if (!target.starts_with("draft:") || !whole_id(target.substr(6))) return false;
  const std::optional<store::drafts::Draft> draft =
      store::drafts::find(db, std::stoll(target.substr(6)));
  // A draft that is gone or published does not count as holding the text, so the text stays in the
  // list.
  return draft && draft->state != store::drafts::kPublished && draft_holds(*draft, fields);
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
  // Without a login the list is empty; the query below reads the user's name and needs one.
  if (!frame.user()) return items;
  struct Kept {
    std::string target, saved_at, fields;
  };
  // Read whole before the drafts are looked at: one statement at a time.
  std::vector<Kept> kept;
  for (store::Cursor c = store::autosave::of_user(frame.db(), frame.user()->name); !c.eof();
       c.next())
    kept.push_back({c.field("Target").text(), c.field("SavedAt").text(), c.field("Fields").text()});
  for (const Kept& k : kept) {
    if (saved_in_draft(frame.db(), k.target, k.fields)) continue;
    // Parsed once for two uses: the title, and the category that the editor address of a "new"
    // target carries.
    const host::FieldList fields = host::parse_urlencoded(k.fields);
    const std::string title = first_field(fields, "Title");
    items.add(View()
                  .set("target", k.target)
                  .set("title", title.empty() ? frame.texts()("UnsavedNoTitle") : title)
                  .set("what", what_of(frame.texts(), k.target))
                  .set("saved_at", k.saved_at)
                  .set("editor_url", autosave_editor_url(k.target, fields)));
  }
  return items;
}

}  // namespace orvo::console
