/*
 * Runs the administration page inside this process by handing it a made-up request, session and
 * response. The constructor reads the user's stored password once, and each run puts it in a fresh
 * session. Callers get the page's HTML back and must work out success themselves; refusal turns
 * such a page into a short reason.
 */
#include "app/import_page_run.h"

#include <stdexcept>

#include "app/serve.h"
#include "base/text.h"
#include "console/articles/editor_guard.h"
#include "console/frame/render.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "store/users.h"

namespace orvo::app::import {

namespace {
constexpr const char* kPagePath = "/admin/news/NewsSave.asp";
constexpr size_t kLongestRefusal = 300;
}  // namespace

// Keeps a reference to `paths`, which must outlive this object.
PageRun::PageRun(const InstancePaths& paths, std::string server_name,
                 host::DeploymentSettings settings, const std::string& user)
    : paths_(paths),
      server_name_(std::move(server_name)),
      settings_(std::move(settings)),
      user_(user),
      log_(paths.events) {
  store::Database db = store::Database::open(paths.db);
  store::Cursor row = store::users::password_of(db, user);
  // A user without a password cannot be the session of the page either.
  if (row.eof() || row.field("UserPassword").text().empty())
    throw std::runtime_error("the user " + user +
                             " to import as is not there or has no password (--user)");
  password_ = row.field("UserPassword").text();
}

// Request, session, response and server are new for each form, so nothing held in them passes from
// one article to the next; only the event log, clock and settings are shared.
std::string PageRun::run(const host::FieldList& form) {
  host::FieldRequest request(
      {}, form,
      {{"SERVER_NAME", server_name_}, {"PATH_INFO", kPagePath}, {"REMOTE_ADDR", "127.0.0.1"}});
  host::MemorySession session({{"UserName", user_}, {"UserPassword", password_}});
  host::MemoryResponse response;
  host::LocalServer server(paths_.page_folder, paths_.site_root);
  run_component(host::ObjectContext{&server, &session, &request, &response, &log_, &clock_,
                                    &settings_, nullptr});
  return response.body();
}

// Prefers the message of a refusal box and falls back to the whole page's text. More than 300
// bytes are cut to 300 plus "...".
std::string PageRun::refusal(const std::string& page) {
  const console::EngineBox box = console::engine_box(page);
  std::string why(text::trim(
      box.kind == console::EngineBox::Kind::kRefused ? box.message : console::text_of_html(page)));
  if (why.empty()) why = "the administration page stored nothing";
  return why.size() > kLongestRefusal ? why.substr(0, kLongestRefusal) + "..." : why;
}

}  // namespace orvo::app::import
