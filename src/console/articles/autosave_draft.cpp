#include "console/articles/autosave_draft.h"

#include <optional>

#include "base/text.h"
#include "console/articles/draft_fields.h"
#include "console/articles/draft_rights.h"
#include "host/form_reader.h"
#include "host/request_fields.h"
#include "store/autosave.h"

namespace orvo::console {

namespace {

namespace drafts = store::drafts;

host::FieldRequest form_of(const std::string& fields) {
  return host::FieldRequest({}, host::parse_urlencoded(fields), {});
}

// Something of the article typed, not only its settings (a category, a box):
// an editor merely opened makes no draft.
bool has_text(const host::Request& form) {
  return !text::trim(form.value("Title")).empty() || !text::trim(form.value("Content")).empty();
}

std::optional<std::int64_t> draft_target(const std::string& target) {
  if (!target.starts_with("draft:")) return std::nullopt;
  return std::stoll(target.substr(6));  // a valid target: a whole number of at most 18 digits
}

// Draft `id` changed to `form` by `user`, when he may; whether it took it.
bool change_draft(store::Database& db, const ConsoleUser& user, std::int64_t id,
                  const host::Request& form, const std::string& now) {
  const std::optional<drafts::Draft> draft = drafts::find(db, id);
  if (!draft || draft->state == drafts::kPublished || !may_change_draft(user, *draft)) return false;
  // A publish between the look and the change (another server, the
  // scheduler) is found by the change's own condition: 0 rows, and the text
  // stays in EditorAutosave alone.
  return drafts::change(db, id, draft_content_of(form), user.name, now) == 1;
}

}  // namespace

AutosaveKept keep_autosave(store::Database& db, const ConsoleUser& user, const std::string& target,
                           const std::string& fields, const std::string& now) {
  const host::FieldRequest form = form_of(fields);
  AutosaveKept kept{target, 0};
  db.transaction([&] {
    if (target == "new" && may_keep_drafts(user) && has_text(form)) {
      kept.draft_id = drafts::create(db, draft_content_of(form), user.name, now);
      kept.target = "draft:" + std::to_string(kept.draft_id);
      store::autosave::drop(db, user.name, target);
    } else if (const std::optional<std::int64_t> id = draft_target(target);
               id && change_draft(db, user, *id, form, now)) {
      kept.draft_id = *id;
    }
    store::autosave::save(db, user.name, kept.target, now, fields);
  });
  return kept;
}

bool draft_holds(const drafts::Draft& draft, const std::string& fields) {
  return draft_fields_of(form_of(fields)) == draft.fields;
}

}  // namespace orvo::console
