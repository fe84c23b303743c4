/*
 * Prepares what a page needs for one request and wraps what it returns. `with_user` turns a
 * `ConsolePage` into a host handler: it builds a `Frame`, which takes a connection, reads the
 * language and texts and looks up the session's user, and it runs the page only when a user was
 * found. A page can then fill a view begun by `Frame::view` and hand it to `Frame::page`, which
 * renders it and adds the headers.
 */
#include "console/frame/frame.h"

#include "base/escape.h"
#include "console/frame/render.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/settings.h"
#include "store/users.h"

namespace orvo::console {

namespace {

constexpr const char* kLoginPath = "/admin/index.htm";
// The page whose address names the site root, as the administration page sees it.
constexpr const char* kEnginePage = "/admin/news/NewsSave.asp";

std::optional<ConsoleUser> user_of(store::Database& db, const host::SiteRequest& request) {
  if (!request.session) return std::nullopt;
  const auto value = [&](const char* name) {
    const auto found = request.session->find(name);
    return found == request.session->end() ? std::string() : found->second;
  };
  ConsoleUser user{value("UserName"), value("UserPassword"), "", ""};
  // An empty name or password never identifies anyone, whatever the table holds.
  if (user.name.empty() || user.password.empty()) return std::nullopt;
  // The name and password are looked up again for each frame, so a session whose row no longer
  // matches counts as logged out at its next request.
  store::Cursor row = store::users::rights(db, user.name, user.password);
  if (row.eof()) return std::nullopt;
  user.purview = row.field("Purview").text();
  user.system_set = row.field("SystemSet").text();
  return user;
}

}  // namespace

store::Lease connect(const ConsoleSetup& setup, std::source_location where) {
  return store::lend_or_open(setup.pools, setup.database, where);
}

// The language code names a file, so only a plain name counts.
std::string site_language(store::Database& db) {
  store::Cursor config = store::settings::language(db);
  const std::string code = config.eof() ? "" : config.field("Language").text();
  return site::plain_name(code) ? code : "en";
}

// Members are initialised in the order the class declares them, and later ones use earlier ones:
// `db_` before `language_` and `user_`, `language_` before `texts_`. Keep that order in the
// header. `setup` and `request` are held by reference and must outlive the frame.
Frame::Frame(const ConsoleSetup& setup, const host::SiteRequest& request)
    : setup_(setup),
      request_(request),
      db_(connect(setup)),
      language_(site_language(*db_)),
      texts_(setup.site_root / "admin" / "language" / language_, language_),
      user_(user_of(*db_, request)) {}

const Clock& Frame::clock() const {
  return setup_.clock ? *setup_.clock : system_clock_;
}

std::string Frame::site_url() const {
  return site::site_root_url(fields().server_variable("SERVER_NAME"), kEnginePage);
}

View Frame::view(std::string_view title) const {
  View v;
  v.set("lang", language_);
  v.set("title", title);
  v.set("t", texts_.view());
  v.set("site_url", safe_link(site_url()));
  v.set("page", "console");
  if (user_) v.set("user", View().set("name", user_->name));
  return v;
}

void add_console_headers(host::SiteAnswer& answer) {
  // With `script-src` and `style-src` at 'self', the browser ignores inline scripts, `<style>`
  // blocks and `style` attributes in a template; they belong in the served files. Only images may
  // come from other sites.
  answer.headers.emplace_back("Content-Security-Policy",
                              "default-src 'self'; img-src 'self' data: http: https:; "
                              "script-src 'self'; style-src 'self'; frame-src 'self'; "
                              "frame-ancestors 'self'; form-action 'self'; base-uri 'none'; "
                              "object-src 'none'");
  answer.headers.emplace_back("X-Frame-Options", "SAMEORIGIN");
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

host::SiteAnswer json_answer(int status, std::string body) {
  host::SiteAnswer answer;
  answer.status = status;
  answer.content_type = "application/json; charset=utf-8";
  answer.body = std::move(body);
  answer.headers.emplace_back("Cache-Control", "no-store");
  add_console_headers(answer);
  return answer;
}

host::SiteAnswer Frame::page(std::string_view templ, const View& view, int status) const {
  host::SiteAnswer answer;
  answer.status = status;
  answer.body = render(templ, view);
  add_console_headers(answer);
  return answer;
}

host::SiteAnswer Frame::to_login() const {
  host::SiteAnswer answer;
  // After a POST the form is gone; the login then leads home.
  answer.location =
      request_.method == "POST"
          ? std::string(kLoginPath)
          : std::string(kLoginPath) + "?return=" + text::encode_url_component(request_.target);
  return answer;
}

host::SitePage with_user(std::shared_ptr<const ConsoleSetup> setup, ConsolePage page,
                         bool for_script) {
  return [setup = std::move(setup), page = std::move(page),
          for_script](const host::SiteRequest& request) {
    Frame frame(*setup, request);
    if (frame.user()) return page(frame);
    if (!for_script) return frame.to_login();
    // A script would take the login page for its answer, so it gets a status it can test.
    host::SiteAnswer refused;
    refused.status = 401;
    refused.content_type = "text/plain; charset=utf-8";
    refused.body = frame.texts()("LoginTitle");
    return refused;
  };
}

}  // namespace orvo::console
