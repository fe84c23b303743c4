// /admin/news/Autosave.asp: the logged-in user's unsaved editor text, for
// the editor's script (templates/autosave.js). Answers JSON; a request
// without a session gets the plain 401 of script pages.
//
//   GET  ?Target=T                 the text kept for T: {"saved_at", "now", "fields"};
//                                  404 when none is kept
//   POST Target=T&Fields=F         keeps F (the editor form, urlencoded) for T:
//                                  {"saved_at"}, and "draft_id" K when draft K
//                                  holds it now (console/articles/autosave_draft.h;
//                                  a new article's editor then edits "draft:K")
//   POST Target=T&Drop=1           drops the text kept for T
//
// Each user reads and writes only his own texts, so any logged-in user may:
// a writer without the keys to store an article keeps his typing too. What
// goes into a draft as well is decided by the draft keys (draft_rights.h).
#include <algorithm>

#include "base/json_text.h"
#include "console/articles/autosave_draft.h"
#include "console/frame/pages.h"
#include "store/autosave.h"

namespace orvo::console {

namespace {

host::SiteAnswer refused(int status, std::string_view why) {
  return json_answer(status, "{\"error\":" + text::json_string(why) + "}");
}

// What a browser's urlencoding of a form holds, and nothing else: the kept
// text is always a form the editor can read back.
bool urlencoded(std::string_view form) {
  return std::all_of(form.begin(), form.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+=&-_.*~!'()").find(c) != std::string_view::npos;
  });
}

host::SiteAnswer kept(Frame& frame, const std::string& target) {
  store::Cursor row = store::autosave::read(frame.db(), frame.user()->name, target);
  if (row.eof()) return refused(404, frame.texts()("AutosaveNone"));
  return json_answer(200, "{\"saved_at\":" + text::json_string(row.field("SavedAt").text()) +
                              ",\"now\":" + text::json_string(general_date(frame.clock().now())) +
                              ",\"fields\":" + text::json_string(row.field("Fields").text()) + "}");
}

host::SiteAnswer keep(Frame& frame, const std::string& target) {
  const host::Request& r = frame.fields();
  if (r.count("Fields") != 1) return refused(400, frame.texts()("AutosaveNoForm"));
  const std::string fields = r.item("Fields", 1);
  if (!urlencoded(fields)) return refused(400, frame.texts()("AutosaveNoForm"));
  const std::string now = general_date(frame.clock().now());
  const AutosaveKept stored = keep_autosave(frame.db(), *frame.user(), target, fields, now);
  std::string answer = "{\"saved_at\":" + text::json_string(now);
  if (stored.draft_id != 0) answer += ",\"draft_id\":" + std::to_string(stored.draft_id);
  return json_answer(200, answer + "}");
}

}  // namespace

host::SiteAnswer autosave_page(Frame& frame) {
  const std::string target = frame.fields().value("Target");
  if (!store::autosave::is_target(target))
    return refused(400, frame.texts().format("AutosaveBadTarget", {target}));
  if (frame.request().method != "POST") return kept(frame, target);
  if (frame.fields().value("Drop") == "1") {
    const int dropped = store::autosave::drop(frame.db(), frame.user()->name, target);
    return json_answer(200, "{\"dropped\":" + std::to_string(dropped) + "}");
  }
  return keep(frame, target);
}

}  // namespace orvo::console
