// /admin/news/NewsDraft.asp: the editor's form posted by its draft buttons
// (`DraftAction`): "save" keeps it as a draft, "review" submits it,
// "schedule" sets it to be published at `PublishAt` (a datetime-local
// value, server time), "unschedule" takes it back to a draft, "delete"
// removes it. `DraftID` names the draft; without one a new draft is made.
// Each answer but a refusal goes back to the draft's editor (a GET, so that
// reloading it sends nothing again).
//
// The form's `FormToken` acts once, as on the administration page: sent
// again it opens the draft its first sending kept.
#include <algorithm>
#include <variant>

#include "base/date_text.h"
#include "base/text.h"
#include "console/articles/autosave_target.h"
#include "console/articles/draft_fields.h"
#include "console/articles/draft_rights.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "console/frame/record_id.h"

namespace orvo::console {

namespace {

namespace drafts = store::drafts;

constexpr const char* kActions[] = {"save", "review", "schedule", "unschedule", "delete"};

// A refusal: the editor again, with the form as it was typed.
struct Refusal {
  std::string problem;
  int status;
};

// "2027-01-03T15:00:05" (or without seconds) as the stored general date; none
// for anything that is not a time of day on a real date.
std::optional<std::string> publish_time(std::string posted) {
  for (char& c : posted)
    if (c == 'T') c = ' ';
  const std::optional<DateText> t = parse_date_text(text::trim(posted));
  if (!t || !t->has_time) return std::nullopt;
  return general_date(t->time);
}

// What the posted form asks, checked before anything is claimed or stored.
struct Asked {
  std::string action;
  std::optional<drafts::Draft> draft;  // the stored one, none for a new draft
  std::string publish_at;              // for "schedule"
};

std::variant<Asked, Refusal> checked(Frame& frame) {
  const Texts& t = frame.texts();
  const host::Request& r = frame.fields();
  const ConsoleUser& user = *frame.user();
  Asked asked{r.value("DraftAction"), std::nullopt, ""};
  if (std::find(std::begin(kActions), std::end(kActions), asked.action) == std::end(kActions))
    return Refusal{t("DraftUnknownAction"), 400};
  const std::string id(text::trim(r.value("DraftID")));
  if (!id.empty()) {
    if (whole_id(id)) asked.draft = drafts::find(frame.db(), std::stoll(id));
    if (!asked.draft || asked.draft->state == drafts::kPublished)
      return Refusal{t.format("NoSuchDraft", {id}), 404};
    if (!may_change_draft(user, *asked.draft)) return Refusal{t("DraftNoRight"), 403};
  } else if (!may_keep_drafts(user) || asked.action == "unschedule" || asked.action == "delete") {
    return Refusal{t("DraftNoKeepRight"), 403};
  }
  if (asked.action != "schedule") return asked;
  if (!may_publish(user)) return Refusal{t("DraftNoPublishRight"), 403};
  const std::optional<std::string> at = publish_time(r.value("PublishAt"));
  if (!at) return Refusal{t("DraftBadTime"), 422};
  if (text::trim(r.value("Title")).empty() || r.value("CategoryID").empty())
    return Refusal{t("DraftIncomplete"), 422};
  asked.publish_at = *at;
  return asked;
}

// Stores what was asked; the draft's id ("" once deleted).
std::string store_asked(Frame& frame, const Asked& asked) {
  store::Database& db = frame.db();
  const std::string& by = frame.user()->name;
  const std::string now = general_date(frame.clock().now());
  std::string id;
  db.transaction([&] {
    if (asked.action == "delete") {
      drafts::remove(db, asked.draft->id);
      return;
    }
    const drafts::Content content = draft_content_of(frame.fields());
    std::int64_t key = 0;
    if (asked.draft) {
      key = asked.draft->id;
      drafts::change(db, key, content, by, now);
    } else {
      key = drafts::create(db, content, by, now);
    }
    if (asked.action == "review") drafts::set_state(db, key, drafts::kReview, by, now);
    if (asked.action == "unschedule") drafts::set_state(db, key, drafts::kDraft, by, now);
    if (asked.action == "schedule") drafts::schedule(db, key, asked.publish_at, by, now);
    id = std::to_string(key);
  });
  return id;
}

host::SiteAnswer go_to(std::string location) {
  host::SiteAnswer answer;
  answer.status = 303;
  answer.location = std::move(location);
  return answer;
}

// Where a form settled before leads: its draft, or the article it became.
std::string settled_url(const std::string& settled) {
  if (settled.starts_with("draft:")) return draft_editor_url(settled.substr(6)) + "&Done=sent";
  if (settled.empty()) return kHomePath;
  return article_editor_url(settled) + "&Sent=1";
}

}  // namespace

host::SiteAnswer draft_page(Frame& frame, FormTokens& tokens) {
  if (frame.request().method != "POST") return go_to(kHomePath);
  const auto refused = [&](const Refusal& r) {
    return editor_with(frame, tokens, posted_article_form(frame.fields()), "", r.problem, r.status);
  };
  const std::variant<Asked, Refusal> asked = checked(frame);
  if (const Refusal* r = std::get_if<Refusal>(&asked)) return refused(*r);
  const std::string& session = frame.request().session_id;
  const std::string token = frame.fields().value("FormToken");
  const FormTokens::Claimed claimed = tokens.claim(session, token);
  if (claimed.claim == FormTokens::Claim::kDone) return go_to(settled_url(claimed.news_id));
  if (claimed.claim == FormTokens::Claim::kUnknown)
    return refused({frame.texts()("DraftFormExpired"), 409});
  std::string id;
  try {
    id = store_asked(frame, std::get<Asked>(asked));
  } catch (...) {
    tokens.release(session, token);
    throw;
  }
  tokens.settle(session, token, id.empty() ? "" : "draft:" + id);
  // The text kept while it was typed is in the draft now.
  drop_stored_autosave(frame.db(), frame.user()->name, frame.fields());
  const std::string& action = std::get<Asked>(asked).action;
  if (id.empty()) return go_to(std::string(kHomePath) + "?Done=deleted");
  return go_to(draft_editor_url(id) + "&Done=" + action);
}

}  // namespace orvo::console
