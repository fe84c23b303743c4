/*
 * Builds the table the host serves the console from: handlers by path, the login form, the guards
 * and the home address. Pages go through `with_user`, which makes a `Frame` for each request and
 * turns away one without a user; the static files are answered directly. One copy of the setup and
 * one token store are made first and shared by the handlers and guards that need them, so they
 * outlive the caller's `setup`.
 */
#include "console/frame/console.h"

#include "base/text.h"
#include "console/articles/editor_guard.h"
#include "console/articles/list_run_guard.h"
#include "console/articles/result_guard.h"
#include "console/frame/embedded_files.h"
#include "console/frame/guard_chain.h"
#include "console/frame/pages.h"
#include "console/frame/shared_form_tokens.h"
#include "console/topics/topic_guard.h"

namespace orvo::console {

namespace {

// A file of the console served as it is (the stylesheet, the script).
host::SitePage asset(std::string_view file, const char* type) {
  // The bytes are copied while the table is built, and the handler keeps that copy. `at` throws
  // for a name that was not embedded, so a misspelt one fails here and not at the first request.
  const std::string body(embedded_files().at(file));
  return [body, type](const host::SiteRequest&) {
    host::SiteAnswer answer;
    answer.content_type = type;
    answer.body = body;
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return answer;
  };
}

std::shared_ptr<FormTokens> form_tokens_of(const ConsoleSetup& setup) {
  if (setup.pools) return std::make_shared<SharedFormTokens>(setup.pools->of(setup.database));
  return std::make_shared<SharedFormTokens>(setup.database);
}

}  // namespace

host::SitePages console_pages(const ConsoleSetup& setup) {
  const auto shared = std::make_shared<const ConsoleSetup>(setup);
  // The pages given `tokens` and the `EditorGuard` must hold the same store: with separate ones in
  // memory, a claim would not find the token and would get kUnknown.
  const std::shared_ptr<FormTokens> tokens =
      setup.shared_state ? form_tokens_of(setup) : std::make_shared<MemoryFormTokens>();
  host::SitePages site;
  const auto page = [&](const char* path, ConsolePage handler, bool for_script = false) {
    // Keys are in lower case: `/admin/news/NewsAdd.asp` is filed under `/admin/news/newsadd.asp`.
    // The static files below skip this step, as their paths are written in lower case already.
    site.pages[text::to_lower(path)] = with_user(shared, std::move(handler), for_script);
  };
  page(kHomePath, home_page);
  page("/admin/news/NewsAdd.asp", [tokens](Frame& f) { return editor_page(f, *tokens); });
  page("/admin/news/NewsDraft.asp", [tokens](Frame& f) { return draft_page(f, *tokens); });
  page("/admin/news/NewsPreview.asp", preview_page);
  page("/admin/news/NewsUpload.asp", upload_page, true);
  page("/admin/news/NewsManage.asp", list_page);
  page("/admin/news/PublishState.asp", publish_state_page, true);
  page(kDonePath, done_page);
  page("/admin/news/NewsRef.asp", regen_page);
  page("/admin/base/Events.asp", events_page);
  page("/admin/Specialty/SpecialtyManage.asp", topics_page);
  page("/admin/news/ReviewManage.asp", [tokens](Frame& f) { return reviews_page(f, *tokens); });
  page("/admin/news/NewsRevisions.asp", [tokens](Frame& f) { return revisions_page(f, *tokens); });
  page("/admin/news/EditLease.asp", edit_lease_page, true);
  page("/admin/base/UserManage.asp", users_page);
  page("/admin/base/Password.asp", password_page);
  page("/admin/news/CategoryManage.asp", category_page);
  page("/admin/news/CategoryPreview.asp", category_preview_page);
  page("/admin/base/Config.asp", settings_page);
  page("/admin/news/Autosave.asp", autosave_page, true);
  site.pages["/admin/console/console.css"] = asset("console.css", "text/css; charset=utf-8");
  site.pages["/admin/console/console.js"] = asset("console.js", "text/javascript; charset=utf-8");
  site.pages["/admin/console/autosave.js"] = asset("autosave.js", "text/javascript; charset=utf-8");
  site.pages["/admin/console/edit_lease.js"] =
      asset("edit_lease.js", "text/javascript; charset=utf-8");
  site.pages["/admin/console/article_list.js"] =
      asset("article_list.js", "text/javascript; charset=utf-8");
  site.pages["/admin/console/roles.js"] = asset("roles.js", "text/javascript; charset=utf-8");
  site.pages["/admin/console/result.js"] = asset("result.js", "text/javascript; charset=utf-8");
  site.login_form = [shared](const host::LoginState& state) { return login_form(*shared, state); };
  // The order counts: the first guard that answers before a run stops it, and the guards ahead of
  // it then get `after_run` with a null page. So `EditorGuard` is asked first and is told when a
  // later guard refuses.
  site.guard = std::make_shared<GuardChain>(std::vector<std::shared_ptr<host::PageGuard>>{
      std::make_shared<EditorGuard>(shared, tokens), std::make_shared<ResultGuard>(shared),
      std::make_shared<ListRunGuard>(shared), std::make_shared<TopicGuard>(shared)});
  site.home = kHomePath;
  return site;
}

}  // namespace orvo::console
