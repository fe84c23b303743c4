/*
 * Runs a loop on its own thread: claim one due draft, run the administration page for it in
 * memory, read the draft back to learn the outcome, then release the claim with a reason or
 * without one. Each database lease lives in a short scope and is given up before the page runs.
 * The thread shares two things with its callers: `poked_`, guarded by `mutex_`, and the atomic
 * `stopping_`, which the running page's server object also sees.
 */
#include "app/draft_scheduler.h"

#include "base/text.h"
#include "console/articles/draft_fields.h"
#include "console/articles/editor_guard.h"
#include "console/frame/render.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "store/drafts.h"
#include "store/users.h"

namespace orvo::app {

namespace {

namespace drafts = store::drafts;

constexpr const char* kPagePath = "/admin/news/NewsSave.asp";
constexpr size_t kLongestError = 500;

// Why a run stored nothing, as the page said it.
std::string refusal_of(const std::string& page) {
  const console::EngineBox box = console::engine_box(page);
  // A refusal box gives its own message; for any other page its whole text has to serve as the
  // reason.
  std::string why(text::trim(
      box.kind == console::EngineBox::Kind::kRefused ? box.message : console::text_of_html(page)));
  if (why.empty()) why = "the administration page stored nothing";
  return why.size() > kLongestError ? why.substr(0, kLongestError) : why;
}

// The form of the ADD: the draft's fields, published approved.
host::FieldList add_form(const drafts::Draft& draft) {
  host::FieldList form = console::fields_of_draft(draft.fields);
  form.emplace_back("result", "ADD");
  form.emplace_back("DraftID", std::to_string(draft.id));
  form.emplace_back("Auditing", "Yes");
  return form;
}

}  // namespace

// Members are built in the order of their declaration, so the setup, mutex and condition variable
// already exist when the thread enters `serve`.
DraftScheduler::DraftScheduler(SchedulerSetup setup)
    : setup_(std::move(setup)), thread_([this](std::stop_token stop) { serve(stop); }) {}

void DraftScheduler::poke() {
  {
    // Set under the mutex that the wait holds while it tests the flag; otherwise a poke between
    // that test and the sleep would go unnoticed until the next poll.
    std::lock_guard lock(mutex_);
    poked_ = true;
  }
  wake_.notify_all();
}

void DraftScheduler::stop() {
  stopping_ = true;
  thread_.request_stop();
  wake_.notify_all();
  // The test lets the destructor call this again after an explicit stop.
  if (thread_.joinable()) thread_.join();
}

void DraftScheduler::log(const std::string& entry) const {
  if (setup_.event_log) setup_.event_log->write_entry("OrvoPro draft scheduler: " + entry);
}

void DraftScheduler::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // An exception ends only this round. If it came after a claim, the release was never reached,
    // and the draft waits until the claim's `lease_ms` has run out.
    try {
      while (!stop.stop_requested() && publish_one()) {
      }
    } catch (const std::exception& e) {
      // The database may be away for a while: the next round tries again.
      log(e.what());
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, setup_.poll, [this] { return poked_; });
    // A poke that came during the round is still set at the wait, which then returns at once;
    // clearing it here, under the lock, keeps later ones.
    poked_ = false;
  }
}

bool DraftScheduler::publish_one() {
  const Clock& clock = setup_.clock ? *setup_.clock : system_clock_;
  std::optional<std::int64_t> id;
  {
    store::Lease db = store::lend_or_open(setup_.pools, setup_.database);
    id = drafts::claim_due(*db, general_date(clock.now()), setup_.owner, setup_.lease_ms);
  }
  if (!id) return false;
  publish(*id);
  return true;
}

void DraftScheduler::publish(std::int64_t id) {
  std::optional<drafts::Draft> draft;
  std::string password;
  {
    store::Lease db = store::lend_or_open(setup_.pools, setup_.database);
    draft = drafts::find(*db, id);
    // Taken back or published by hand since the claim: nothing to do.
    if (!draft || draft->state != drafts::kScheduled) {
      drafts::release(*db, id, setup_.owner, std::nullopt);
      return;
    }
    // Read anew for each run, so a password changed since the scheduling does not matter.
    store::Cursor user = store::users::password_of(*db, draft->scheduled_by);
    if (user.eof()) {
      drafts::release(*db, id, setup_.owner, "the user " + draft->scheduled_by + " is gone");
      return log("draft " + std::to_string(id) + ": the user " + draft->scheduled_by +
                 " who scheduled it is gone");
    }
    password = user.field("UserPassword").text();
  }
  // The page checks the session against UserManage as for a logged-in user,
  // so the run has that user's rights as they are now.
  host::FieldRequest request({}, add_form(*draft),
                             {{"SERVER_NAME", setup_.server_name},
                              {"PATH_INFO", kPagePath},
                              {"REMOTE_ADDR", "127.0.0.1"}});
  host::MemorySession session({{"UserName", draft->scheduled_by}, {"UserPassword", password}});
  host::MemoryResponse response;
  host::LocalServer server(setup_.site_root / "admin" / "news", setup_.site_root, &stopping_);
  const Clock& clock = setup_.clock ? *setup_.clock : system_clock_;
  setup_.run(host::ObjectContext{&server, &session, &request, &response, setup_.event_log, &clock,
                                 &setup_.settings, setup_.pools});
  // Runs whatever the page answered, as the outcome is read only below.
  if (setup_.after_publish) setup_.after_publish();
  store::Lease db = store::lend_or_open(setup_.pools, setup_.database);
  const std::optional<drafts::Draft> after = drafts::find(*db, id);
  // The stored state decides, not the page's text. A draft that no longer exists also counts as
  // settled.
  if (!after || after->state == drafts::kPublished) {
    drafts::release(*db, id, setup_.owner, std::nullopt);
    return;
  }
  const std::string why = refusal_of(response.body());
  drafts::release(*db, id, setup_.owner, why);
  log("draft " + std::to_string(id) + " was not published: " + why);
}

}  // namespace orvo::app
