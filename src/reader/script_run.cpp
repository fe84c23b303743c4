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
    : setup_(setup),
      request_(request),
      db_(store::lend_or_open(setup.pools, setup.database)),
      page_request_({}, {},
                    {{"SERVER_NAME", request.fields->server_variable("SERVER_NAME")},
                     {"PATH_INFO", kEnginePage}}),
      server_(setup.site_root / "admin" / "news", setup.site_root) {}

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

front::Context& ScriptRun::page_context() {
  if (!ctx_) {
    ctx_.emplace(host::ObjectContext{&server_, &session_, &page_request_, &errors_, setup_.log,
                                     &clock(), &setup_.settings, setup_.pools});
    // A connection of its own: the script's may still be reading.
    ctx_->database = db_.another();
  }
  return *ctx_;
}

}  // namespace orvo::reader
