#include "reader/script_run.h"

#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/site_language.h"

namespace orvo::reader {

namespace {

// The page whose address names the site root, as the administration page sees it.
constexpr const char* kEnginePage = "/admin/news/NewsSave.asp";

}  // namespace

ScriptRun::ScriptRun(const ReaderSetup& setup, const host::SiteRequest& request)
    : setup_(setup), request_(request), db_(store::lend_or_open(setup.pools, setup.database)) {}

std::string ScriptRun::site_url() const {
  return site::site_root_url(fields().server_variable("SERVER_NAME"), kEnginePage);
}

const Texts& ScriptRun::texts() {
  if (!texts_) {
    const std::string stored = store::site_language(*db_);
    // The code names a file, so only a plain name counts.
    const std::string code = site::plain_name(stored) ? stored : "en";
    texts_.emplace(setup_.site_root / "admin" / "language" / code, code);
  }
  return *texts_;
}

publish::Desk& ScriptRun::page_desk() {
  if (!desk_) {
    // A connection of its own: the script's may still be reading.
    page_db_.emplace(db_.another());
    publish::DeskSetup setup;
    setup.site = {fields().server_variable("SERVER_NAME"), site_url(), setup_.site_root};
    // The review pages it writes show no text of the language file.
    setup.clock = &clock();
    setup.services = {.settings = &setup_.settings, .event_log = setup_.log, .pools = setup_.pools};
    desk_.emplace(std::move(setup), &*page_db_, errors_);
  }
  return *desk_;
}

}  // namespace orvo::reader
