// Pages of the site that code above the host serves (the administration
// console), plugged into the HTTP host by the program that builds it: the
// host knows them only as handlers by path, a login form and a guard around
// runs of the administration page.
//
// The host routes, reads the fields and the session, and applies its
// same-site rules (a POST that another site starts is refused, a large body
// needs a live session) before a handler sees anything. Handlers are called
// on the server's request threads, several at once, so they must be
// thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "host/object_context.h"
#include "host/session_store.h"
#include "host/web_host.h"
#include "store/connection_pool.h"
#include "store/event_log.h"

namespace orvo::host {

// What the pages plugged in beside the administration page know of the
// instance; shared by every request, never changed while the server runs.
struct SiteSetup {
  std::filesystem::path site_root;  // the public folder, served at "/"
  std::string database;             // its address: a SQLite file or a postgresql:// one
  std::filesystem::path event_log;  // data/events.log, which the console reads
                                    // with the servers' logs beside it
  // The process's one event log, where the pages' writers report failures;
  // null: they report on the page alone. Must outlive the pages.
  store::EventLog* log = nullptr;
  const Clock* clock = nullptr;  // the system clock when null
  DeploymentSettings settings;   // as the administration page has them
  // The server's connections, lent to each request; null: each request opens
  // its own. Must outlive the pages.
  store::ConnectionPools* pools = nullptr;
};

// One request of a site page, or of the administration page for a guard.
struct SiteRequest {
  std::string method;     // "GET", "HEAD" or "POST"
  std::string target;     // the path and query string as asked ("/admin/x.asp?a=1")
  const Request* fields;  // query string and posted form; SERVER_NAME as for the page
  std::optional<SessionValues> session;  // a live session's values; nullopt without one
  std::string session_id;                // "" without a live session
  SessionStore* sessions = nullptr;      // the host's sessions, for pages that end some
};

// What a handler sends back. A non-empty `location` makes it a redirect
// (status 302 unless `status` is 303); `body` is then ignored.
struct SiteAnswer {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::string location;
  std::vector<std::pair<std::string, std::string>> headers;
};

using SitePage = std::function<SiteAnswer(const SiteRequest&)>;

// What the login form at /admin/ and /admin/index.htm shows: why the last
// attempt failed, and the local path to go on to after the login ("" for the
// home), which the form posts back as `return`.
struct LoginState {
  enum class Notice { kNone, kWrong, kTooMany, kUnreadable };
  Notice notice = Notice::kNone;
  long wait_seconds = 0;  // for kTooMany
  std::string return_to;
};
using LoginForm = std::function<std::string(const LoginState&)>;

// The notice in plain English, for the host's own form.
std::string login_notice_text(const LoginState& state);

// Code of the site that runs around each run of the administration page.
class PageGuard {
 public:
  virtual ~PageGuard() = default;

  // Before the run. An answer is sent instead of running the page.
  virtual std::optional<SiteAnswer> before_run(const SiteRequest& request) = 0;

  // After every run that `before_run` let through. `page` is the whole page
  // when it was sent in one piece, nullptr when it streamed or redirected;
  // an answer then replaces it (it is ignored for a streamed page).
  virtual std::optional<SiteAnswer> after_run(const SiteRequest& request,
                                              const std::string* page) = 0;
};

struct SitePages {
  std::map<std::string, SitePage> pages;          // by path, lower case ("/admin/base/menu.asp")
  LoginForm login_form;                           // empty: the host's own plain form
  std::shared_ptr<PageGuard> guard;               // may be null
  std::string home = "/admin/news/NewsSave.asp";  // where a login without a return lands
};

// `return_to` when it is a path of this site that a login may send the
// browser on to: it begins with one "/" (not "//" or "/\"), and holds only
// printable ASCII without "\" (so no other host, scheme or header can hide in
// it), at most 2000 bytes. nullopt for anything else.
std::optional<std::string> local_return_path(std::string_view return_to);

}  // namespace orvo::host
