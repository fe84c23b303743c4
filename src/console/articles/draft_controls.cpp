#include "console/articles/draft_controls.h"

#include "console/articles/draft_rights.h"
#include "front/permission.h"

namespace orvo::console {

namespace drafts = store::drafts;

std::string draft_state_text(const Texts& texts, const std::string& state) {
  if (state == drafts::kReview) return texts("StateReview");
  if (state == drafts::kScheduled) return texts("StateScheduled");
  return texts("StateDraft");
}

std::string datetime_local(const std::string& general_date) {
  std::string value = general_date;
  if (value.size() > 10 && value[10] == ' ') value[10] = 'T';
  return value;
}

std::string draft_done_notice(const Texts& texts, const std::string& done,
                              const drafts::Draft& draft) {
  if (done == "save") return texts("DraftSaved");
  if (done == "review") return texts("DraftSubmitted");
  if (done == "schedule") return texts.format("DraftScheduledNotice", {draft.publish_at});
  if (done == "unschedule") return texts("DraftUnscheduled");
  if (done == "sent") return texts("AlreadySent");
  return "";
}

View draft_controls(const Frame& frame, const ArticleForm& form,
                    const std::optional<drafts::Draft>& draft) {
  const Texts& t = frame.texts();
  const ConsoleUser& user = *frame.user();
  const bool publish = may_publish(user);
  // Another's draft that the user may only read (a reviewer without the key
  // to change drafts) is published or scheduled as it stands.
  const bool change = draft ? may_change_draft(user, *draft) : may_keep_drafts(user);
  const bool scheduled = draft && draft->state == drafts::kScheduled;
  View v;
  v.set("draft_id", form.draft_id)
      .set("is_draft", draft.has_value())
      // An ADD of the form, as before drafts, whose box decides its approval:
      // a new article, or one's own draft (the autosave makes one of every
      // new article), which an adder without the approval key stores so.
      // Another's draft goes public only through #publish.
      .set("add", (!draft || draft->author == user.name) &&
                      front::holds_permission(user.purview, user.system_set, "news|add"))
      .set("publish", publish)
      .set("keep", change)
      .set("review", change && front::holds_permission(user.purview, user.system_set, "news|draft"))
      .set("schedule", publish && change)
      .set("scheduled", scheduled)
      .set("unschedule", scheduled && change)
      .set("delete", draft && change)
      .set("publish_at", scheduled ? datetime_local(draft->publish_at) : "")
      .set("schedule_label", t(scheduled ? "MoveSchedule" : "Schedule"));
  if (draft) {
    v.set("state_line", t.format("DraftStateLine", {draft_state_text(t, draft->state)}))
        .set(
            "scheduled_line",
            scheduled ? t.format("DraftScheduledBy", {draft->publish_at, draft->scheduled_by}) : "")
        .set("last_error",
             draft->last_error.empty() ? "" : t.format("DraftLastError", {draft->last_error}));
  }
  return v;
}

}  // namespace orvo::console
