#include "host/http_host.h"

#include <re2/re2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/text.h"
#include "host/access_log.h"
#include "host/cache_policy.h"
#include "host/conditional_get.h"
#include "host/form_reader.h"
#include "host/http_server.h"
#include "host/local_server.h"
#include "host/request_fields.h"
#include "host/shared_login_throttle.h"
#include "host/shared_session_store.h"
#include "host/static_answer.h"
#include "host/static_files.h"
#include "host/streaming_response.h"
#include "store/database.h"
#include "store/password.h"

namespace orvo::host {

namespace {

constexpr const char* kPagePath = "/admin/news/NewsSave.asp";

// The data folder (where the event log is) and the database's folder and
// files, whatever their names in the site.
PrivatePaths never_served(const HttpHostOptions& o) {
  PrivatePaths never;
  if (!o.event_log.empty()) never.folders.push_back(o.event_log.parent_path());
  if (o.database.empty() || store::is_postgres_address(o.database)) return never;
  const std::filesystem::path db = std::filesystem::absolute(o.database);
  never.folders.push_back(db.parent_path());
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    never.files.push_back(db.string() + suffix);
  return never;
}
constexpr const char* kLoginFormPath = "/admin/index.htm";
// The administration folder itself shows the login too.
constexpr const char* kLoginFormPaths[] = {kLoginFormPath, "/admin/", "/admin"};
constexpr const char* kLoginPath = "/admin/login";
constexpr const char* kLogoutPath = "/admin/logout";
constexpr const char* kCookie = "orvo_session";
constexpr const char* kMetricsPath = "/metrics";
constexpr const char* kHealthPath = "/healthz";
constexpr size_t kMaxBody = 32u << 20;
// A body beyond this needs a live session; a log-in form is far smaller.
constexpr size_t kMaxBodyWithoutSession = 64u << 10;
constexpr const char* kHtml = "text/html; charset=utf-8";
// Where the page sends a request without a session, relative to the page.
constexpr const char* kPageLoginRedirect = "../index.htm";
// How long a log-in waits for a slot that attempts in flight hold, and how
// often it asks again meanwhile. A slot is free again within one password
// check, but a newsroom's logins at once queue for three of them, and a busy
// or instrumented server checks slowly: a correct login should wait, not be
// refused. Guesses past the free failures meet the wait the first one set
// and are answered at once.
constexpr auto kLongestSlotWait = std::chrono::seconds(30);
constexpr auto kSlotPoll = std::chrono::milliseconds(20);

FieldList query_fields(const HttpRequest& req) {
  return parse_urlencoded(req.query());
}

// A Host header that is a plain host name or address, with an optional port.
bool usable_host(std::string_view host) {
  static const RE2 kHost(R"((\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?)");
  return host.size() <= 255 && RE2::FullMatch(host, kHost);
}

// A body of unknown length counts as large.
bool large_body(const HttpRequest& req) {
  return req.headers.has("Transfer-Encoding") || req.content_length() > kMaxBodyWithoutSession;
}

HttpAnswer refusal(int status, const std::string& why) {
  return HttpAnswer::text(status, why + "\n", "text/plain");
}

bool login_form_path(const std::string& path) {
  for (const char* p : kLoginFormPaths)
    if (text::iequals(path, p)) return true;
  return false;
}

// The administration folder, where the console's side and its files live.
bool under_admin(std::string_view path) {
  return text::iequals(path, "/admin") || text::iequals(path.substr(0, 7), "/admin/");
}

// The admin origin as the options give it, in the form browsers send it.
std::string checked_admin_origin(const std::string& given, const std::string& server_name) {
  if (given.empty()) return "";
  const std::optional<std::string> origin = origin_of(given);
  std::string_view rest(given);
  rest.remove_prefix(std::min(rest.size(), rest.find("://") + 3));
  rest = rest.substr(std::min(rest.size(), rest.find('/')));
  if (!origin || (!rest.empty() && rest != "/"))
    throw std::invalid_argument("the admin origin " + given +
                                " is not an origin such as http://admin.example:8080");
  const std::string scheme = origin->substr(0, origin->find("://") + 3);
  if (origin_of(scheme + server_name) == origin)
    throw std::invalid_argument("the admin origin " + given + " must differ from the server name " +
                                server_name + ", which the public pages are served at");
  return *origin;
}

std::string field_of(const FieldList& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (text::iequals(key, name)) return value;
  return "";
}

HttpAnswer answer_of(const SiteAnswer& site, HeaderList extra = {}) {
  HttpAnswer answer;
  answer.headers = std::move(extra);
  for (const auto& [name, value] : site.headers) answer.headers.set(name, value);
  if (!site.location.empty()) {
    answer.status = site.status == 303 ? 303 : 302;
    answer.headers.set("Location", site.location);
    return answer;
  }
  answer.status = site.status;
  answer.headers.set("Content-Type", site.content_type);
  answer.body.push_back(AnswerPiece::of_text(site.body));
  return answer;
}

HeaderList no_store() {
  HeaderList h;
  h.add("Cache-Control", "no-store");
  return h;
}

// Everything one page run needs; shared by the worker thread and the
// response that streams its output, so it lives until both are done.
struct PageJob {
  PageJob(FieldList query, FieldList form, std::map<std::string, std::string> vars,
          const HttpHostOptions& options, const std::atomic<bool>& stopping, SessionStore& sessions,
          std::string session_id, SessionValues values)
      : request(std::move(query), std::move(form), std::move(vars)),
        server(options.site_root / "admin" / "news", options.site_root, &stopping),
        session(sessions, std::move(session_id), std::move(values)),
        channel(std::make_shared<ResponseChannel>()),
        response(channel) {}

  FieldRequest request;
  LocalServer server;
  StoredSession session;
  std::shared_ptr<ResponseChannel> channel;
  StreamingResponse response;
  // What the site's guard sees of this run; set when there is a guard.
  std::optional<SiteRequest> guarded;
};

}  // namespace

HttpHost::HttpHost(HttpHostOptions options, PageRunner run_page)
    : options_(std::move(options)),
      own_pools_(options_.pools ? nullptr : std::make_unique<store::ConnectionPools>()),
      pools_(options_.pools ? options_.pools : own_pools_.get()),
      health_(*pools_, options_.database),
      run_page_(std::move(run_page)),
      static_site_(options_.site_root, options_.static_cache_bytes, {}, never_served(options_)),
      own_log_(options_.log ? nullptr
                            : std::make_unique<store::FileEventLog>(options_.event_log,
                                                                    options_.use_syslog)),
      event_log_(options_.log ? *options_.log : *own_log_) {
  if (options_.shared_state) {
    sessions_ = std::make_unique<SharedSessionStore>(pools_->of(options_.database));
    throttle_ = std::make_unique<SharedLoginThrottle>(pools_->of(options_.database));
  } else {
    sessions_ = std::make_unique<MemorySessionStore>();
    throttle_ = std::make_unique<MemoryLoginThrottle>();
  }
  options_.admin_origin = checked_admin_origin(options_.admin_origin, options_.server_name);
  for (const std::string& proxy : options_.https.trusted_proxies)
    if (!is_ip_address(proxy))
      throw std::invalid_argument("the trusted proxy " + proxy + " is not an IP address");
  for (const auto& [path, page] : options_.site.pages) site_pages_.emplace(path, &page);
  if (options_.log_requests) access_log_ = std::make_unique<AccessLog>(stderr);
  HttpServerLimits limits;
  limits.header_deadline = options_.header_deadline;
  limits.idle_timeout = options_.idle_timeout;
  limits.min_body_bytes_per_second = options_.min_body_bytes_per_second;
  limits.body_grace = options_.body_grace;
  if (options_.worker_threads) limits.workers = options_.worker_threads;
  limits.io_threads = options_.io_threads;
  limits.connections_per_address = options_.connections_per_address;
  server_ = std::make_unique<HttpServer>(limits, static_cast<HttpHandler&>(*this));
}

HttpHost::~HttpHost() {
  server_->stop();
  // The server's workers end before what they use goes.
  server_.reset();
}

int HttpHost::bind(const std::string& address, int port) {
  return server_->bind(address, port);
}

void HttpHost::run() {
  server_->run();
}

void HttpHost::stop() {
  // The flag first: page runs that see it end, and with them the answers
  // that the server waits for.
  stopping_ = true;
  server_->stop();
}

size_t HttpHost::FoldedHash::operator()(std::string_view s) const {
  size_t h = 14695981039346656037u;
  for (const char c : s) h = (h ^ static_cast<unsigned char>(text::lower(c))) * 1099511628211u;
  return h;
}

bool HttpHost::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return text::iequals(a, b);
}

Intake HttpHost::admit(std::shared_ptr<const HttpRequest> request) {
  const HttpRequest& req = *request;
  const SitePage* site = site_page(req.path);
  if (std::optional<HttpAnswer> refused = refuse_before_body(req, site))
    return Intake::now(std::move(*refused));
  // On the I/O thread: a file is found and its answer made without waiting.
  if (static_path(req, site)) return Intake::now(serve_static(req));
  Intake admission;
  std::shared_ptr<FormBody> form;
  if (req.is("POST")) {
    // How large a body may be was settled above: a large one has a session.
    admission.max_body = kMaxBody;
    form = std::make_shared<FormBody>(req.headers.get("Content-Type"), req.content_length());
    admission.feed = [form](std::string_view piece) { return form->feed(piece); };
  }
  admission.respond = [this, request, form](const Reply& reply) {
    FieldList fields;
    if (form) {
      std::optional<FieldList> read = form->finish();
      if (!read) return reply.send(refusal(400, "The request body cannot be read."));
      fields = std::move(*read);
    }
    route(*request, reply, std::move(fields));
  };
  return admission;
}

void HttpHost::answered(const HttpRequest& req, int status) {
  metrics_.count_request(route_of(req), status, std::chrono::steady_clock::now() - req.received);
  if (access_log_) access_log_->add(client_of(req), req.method, req.path, status);
  if (req.method == "POST" && options_.after_post) options_.after_post();
}

// What escapes a handler (the shared session table out of reach, say) is
// logged, so a 500 says why somewhere.
void HttpHost::failed(const HttpRequest& req, std::string_view what) {
  event_log_.write_entry("OrvoPro request " + req.path + " failed: " + std::string(what));
}

// Answers what needs no body, before the server reads any: a refused
// request must not make the server take in (and hold) what it sends.
std::optional<HttpAnswer> HttpHost::refuse_before_body(const HttpRequest& req,
                                                       const SitePage* site_handler) {
  const bool page = text::iequals(req.path, kPagePath);
  const bool login = text::iequals(req.path, kLoginPath);
  const bool post = req.is("POST");
  // A site page acts with the session as the administration page does.
  const bool site = site_handler != nullptr;
  const bool may_post = page || login || site || text::iequals(req.path, kLogoutPath);
  if (post ? !may_post : !req.is("GET") && !req.is("HEAD")) {
    HttpAnswer refused = refusal(405, "Method not allowed");
    refused.headers.add("Allow", may_post ? "GET, HEAD, POST" : "GET, HEAD");
    return refused;
  }
  if (std::optional<HttpAnswer> refused = refuse_by_origin(req)) return refused;
  // The public site's scripts take forms from the public pages.
  if (site && post && !console_path(req.path) && !from_this_site(req))
    return refusal(403, "This page accepts requests from this site's own pages only.");
  if (!post || !large_body(req)) return std::nullopt;
  if (req.content_length() > kMaxBody) return refusal(413, "The request is too large.");
  const std::string id = cookie_value(req, kCookie);
  // A lookup on the I/O thread, for large posts only: a shared session
  // table costs one query then.
  if ((page || site) && !id.empty() && sessions_->find(id)) return std::nullopt;
  // Without a session the page would only send the browser to the log-in.
  if (page) return HttpAnswer::redirect(302, kPageLoginRedirect);
  return refusal(413, "The request is too large.");
}

// The console's side: what acts with the session, below the administration folder.
bool HttpHost::console_path(const std::string& path) const {
  if (!under_admin(path)) return false;
  for (const char* p : {kPagePath, kLoginPath, kLogoutPath})
    if (text::iequals(path, p)) return true;
  return login_form_path(path) || site_page(path) != nullptr;
}

// The console's side answers only what its own pages start; with an admin
// origin, only at that origin, which serves nothing else.
std::optional<HttpAnswer> HttpHost::refuse_by_origin(const HttpRequest& req) {
  const bool get = req.is("GET") || req.is("HEAD");
  const bool console = console_path(req.path);
  const std::string& admin = options_.admin_origin;
  if (!admin.empty()) {
    const bool to_admin = addressed_to(req, admin);
    if (to_admin && !under_admin(req.path)) {
      // A public page at the console's origin would run its scripts as the console.
      return HttpAnswer::redirect(
          302, std::string(over_https(req, options_.https) ? "https://" : "http://") +
                   options_.server_name + req.target);
    }
    if (!to_admin && console) {
      // The log-in link of the public pages leads on to the console.
      if (get && login_form_path(req.path)) return HttpAnswer::redirect(302, admin + req.target);
      return refusal(403, "The console is served at " + admin + "/admin/ only.");
    }
  }
  // The login form changes nothing, and other sites may link to it.
  if (!console || (get && login_form_path(req.path))) return std::nullopt;
  if (!from_own_origin(req, admin))
    return refusal(403, "This page accepts requests from the console's own pages only.");
  if (action_token_missing(req))
    return refusal(403,
                   "This link lacks the session's token; open it from the console's own pages.");
  return std::nullopt;
}

// A GET that acts, from a browser that does not say where it comes from (an
// old one, a script), needs the session's token in its query: the pages
// write it into their links, and another site cannot know it.
bool HttpHost::action_token_missing(const HttpRequest& req) {
  const bool acting = text::iequals(req.path, kPagePath) || text::iequals(req.path, kLogoutPath);
  if (req.is("POST") || !acting || req.headers.has("Sec-Fetch-Site")) return false;
  const std::string id = cookie_value(req, kCookie);
  const std::optional<SessionValues> values = id.empty() ? std::nullopt : sessions_->find(id);
  // Without a session nothing can change: the page sends the browser to the login.
  if (!values) return false;
  const auto token = values->find(kActionToken);
  return token == values->end() || token->second.empty() ||
         !store::same_secret(field_of(query_fields(req), kActionToken), token->second);
}

// What `route` would send to `serve_static`: every GET and HEAD that no
// handler takes.
bool HttpHost::static_path(const HttpRequest& req, const SitePage* site) const {
  const bool get = req.is("GET") || req.is("HEAD");
  if (!get) return false;
  // A HEAD must not run an action of the page.
  if (text::iequals(req.path, kPagePath) && req.is("GET")) return false;
  return site == nullptr && !login_form_path(req.path) && !text::iequals(req.path, kLogoutPath) &&
         req.path != kMetricsPath && req.path != kHealthPath;
}

// The route a request took, from its path alone: asked after every answer.
Route HttpHost::route_of(const HttpRequest& req) const {
  if (text::iequals(req.path, kPagePath)) return Route::kPage;
  if (login_form_path(req.path)) return Route::kLoginForm;
  if (text::iequals(req.path, kLoginPath)) return Route::kLogin;
  if (text::iequals(req.path, kLogoutPath)) return Route::kLogout;
  if (req.path == kMetricsPath) return Route::kMetrics;
  if (req.path == kHealthPath) return Route::kHealth;
  if (site_page(req.path)) return under_admin(req.path) ? Route::kConsole : Route::kScript;
  return req.is("GET") || req.is("HEAD") ? Route::kStatic : Route::kOther;
}

void HttpHost::route(const HttpRequest& req, const Reply& reply, FieldList form) {
  const bool get = req.is("GET") || req.is("HEAD");
  const bool post = req.is("POST");
  if (text::iequals(req.path, kPagePath) && (req.is("GET") || post))
    return serve_page(req, reply, std::move(form));
  if (login_form_path(req.path) && get)
    return reply.send(show_login({.return_to = field_of(query_fields(req), "return")}));
  if (text::iequals(req.path, kLoginPath) && post) return reply.send(log_in(req, form));
  if (const SitePage* page = site_page(req.path); page && (get || post))
    return reply.send(serve_site_page(*page, req, std::move(form)));
  if (text::iequals(req.path, kLogoutPath) && (get || post)) return reply.send(log_out(req));
  if (req.path == kMetricsPath && get) return reply.send(serve_metrics(req));
  if (req.path == kHealthPath && get) return reply.send(serve_health());
  if (get) return reply.send(serve_static(req));
  reply.send(refusal(405, "Method not allowed"));
}

std::string HttpHost::client_of(const HttpRequest& req) const {
  return client_address(req, options_.https.trusted_proxies);
}

std::string HttpHost::server_name_of(const HttpRequest& req) const {
  // What the console's side writes links to the public site, not to the console.
  if (!options_.admin_origin.empty() && addressed_to(req, options_.admin_origin))
    return options_.server_name;
  const std::string host = req.headers.get("Host");
  return usable_host(host) ? host : options_.server_name;
}

std::string HttpHost::session_cookie(const HttpRequest& req, const std::string& id) const {
  // Strict: a request that another site starts carries no session at all.
  return std::string(kCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict" +
         (over_https(req, options_.https) ? "; Secure" : "") + (id.empty() ? "; Max-Age=0" : "");
}

// On a worker, which the run holds to its end: the answer leaves at the
// page's first flush (then streamed) or when it ends.
void HttpHost::serve_page(const HttpRequest& req, const Reply& reply, FieldList form) {
  std::string session_id = cookie_value(req, kCookie);
  std::optional<SessionValues> values =
      session_id.empty() ? std::nullopt : sessions_->find(session_id);
  if (!values) session_id.clear();
  PageJob job(query_fields(req), std::move(form),
              std::map<std::string, std::string>{{"SERVER_NAME", server_name_of(req)},
                                                 {"PATH_INFO", kPagePath},
                                                 {"REMOTE_ADDR", client_of(req)}},
              options_, stopping_, *sessions_, session_id, values.value_or(SessionValues{}));
  HeaderList headers = no_store();
  const std::shared_ptr<PageGuard> guard = options_.site.guard;
  if (guard) {
    job.guarded =
        SiteRequest{req.method, req.target, &job.request, values, session_id, sessions_.get()};
    if (const auto answer = guard->before_run(*job.guarded))
      return reply.send(answer_of(*answer, headers));
  }
  // Links the page writes may carry the session's token: none leaves in a Referer.
  headers.add("Referrer-Policy", "same-origin");
  job.channel->on_start([reply, headers, channel = job.channel] {
    HttpAnswer streamed;
    streamed.headers = headers;
    streamed.headers.add("Content-Type", kHtml);
    streamed.stream = channel;
    reply.send(std::move(streamed));
  });
  try {
    run_page_(ObjectContext{&job.server, &job.session, &job.request, &job.response, &event_log_,
                            options_.clock ? options_.clock : &clock_, &options_.settings, pools_});
  } catch (const std::exception& e) {
    event_log_.write_entry(std::string("OrvoPro page run failed: ") + e.what());
  } catch (...) {
    event_log_.write_entry("OrvoPro page run failed");
  }
  job.channel->finish();
  if (job.channel->streaming()) {
    // The guard settles what it began; a streamed page cannot be replaced.
    if (guard) guard->after_run(*job.guarded, nullptr);
    return;
  }
  const auto location = job.channel->redirect_location();
  std::string body = location ? "" : job.channel->take_body();
  if (guard)
    if (const auto answer = guard->after_run(*job.guarded, location ? nullptr : &body))
      return reply.send(answer_of(*answer, headers));
  if (location) {
    HttpAnswer moved = HttpAnswer::redirect(302, *location);
    for (const auto& [name, value] : headers.fields()) moved.headers.add(name, value);
    return reply.send(std::move(moved));
  }
  HttpAnswer page = HttpAnswer::text(200, std::move(body), kHtml);
  for (const auto& [name, value] : headers.fields()) page.headers.add(name, value);
  reply.send(std::move(page));
}

const SitePage* HttpHost::site_page(const std::string& path) const {
  // Asked at every request: found by the path as it came, without a copy.
  const auto found = site_pages_.find(path);
  return found == site_pages_.end() ? nullptr : found->second;
}

HttpAnswer HttpHost::serve_site_page(const SitePage& page, const HttpRequest& req, FieldList form) {
  std::string session_id = cookie_value(req, kCookie);
  std::optional<SessionValues> values =
      session_id.empty() ? std::nullopt : sessions_->find(session_id);
  if (!values) session_id.clear();
  const FieldRequest fields(query_fields(req), std::move(form),
                            {{"SERVER_NAME", server_name_of(req)},
                             {"PATH_INFO", req.path},
                             {"REMOTE_ADDR", client_of(req)}});
  try {
    return answer_of(
        page(SiteRequest{req.method, req.target, &fields, values, session_id, sessions_.get()}),
        no_store());
  } catch (const std::exception& e) {
    event_log_.write_entry(std::string("OrvoPro console page ") + req.path +
                           " failed: " + e.what());
    HttpAnswer failed = refusal(500, "The page failed; see the event log.");
    failed.headers.add("Cache-Control", "no-store");
    return failed;
  }
}

HttpAnswer HttpHost::show_login(LoginState state) {
  state.return_to = local_return_path(state.return_to).value_or("");
  HttpAnswer form =
      HttpAnswer::text(200,
                       options_.site.login_form ? options_.site.login_form(state)
                                                : login_page(login_notice_text(state)),
                       kHtml);
  form.headers.add("Cache-Control", "no-store");
  return form;
}

namespace {

// The slot an admitted log-in attempt holds, given back however the attempt ends.
class AttemptSlot {
 public:
  AttemptSlot(LoginThrottle& brake, std::string address, std::string user, store::EventLog& log)
      : brake_(brake), address_(std::move(address)), user_(std::move(user)), log_(log) {}
  ~AttemptSlot() { end(LoginOutcome::kUnchecked); }
  AttemptSlot(const AttemptSlot&) = delete;
  AttemptSlot& operator=(const AttemptSlot&) = delete;

  void end(LoginOutcome outcome) {
    if (ended_) return;
    ended_ = true;
    try {
      brake_.end_attempt(address_, user_, outcome);
    } catch (const std::exception& e) {
      // The slot is then taken back by its age.
      log_.write_entry(std::string("OrvoPro login brake not updated: ") + e.what());
    }
  }

 private:
  LoginThrottle& brake_;
  std::string address_, user_;
  store::EventLog& log_;
  bool ended_ = false;
};

// Asks the brake until it admits or refuses: a slot that attempts in flight
// hold is free again within the time of a password check.
Admission admission_of(LoginThrottle& brake, const std::string& address, const std::string& user) {
  const auto give_up = std::chrono::steady_clock::now() + kLongestSlotWait;
  for (;;) {
    const Admission a = brake.begin_attempt(address, user);
    if (a.kind != Admission::kBusy) return a;
    if (std::chrono::steady_clock::now() >= give_up) return {Admission::kWait, 1};
    std::this_thread::sleep_for(kSlotPoll);
  }
}

}  // namespace

HttpAnswer HttpHost::log_in(const HttpRequest& req, const FieldList& form) {
  const std::string return_to = field_of(form, "return");
  const std::string name = field_of(form, "UserName");
  const std::string password = field_of(form, "UserPassword");
  const std::string address = client_of(req);
  const std::string user = brake_user(name);
  if (const Admission a = admission_of(*throttle_, address, user); a.kind != Admission::kAdmitted) {
    HttpAnswer refused = show_login({LoginState::Notice::kTooMany, a.wait_seconds, return_to});
    refused.status = 429;
    metrics_.count_login_refusal(LoginRefusal::kThrottled);
    refused.headers.add("Retry-After", std::to_string(a.wait_seconds));
    return refused;
  }
  AttemptSlot slot(*throttle_, address, user, event_log_);
  std::optional<std::string> stored;
  try {
    stored = check_login(pools_->of(options_.database), name, password);
  } catch (const std::exception& e) {
    event_log_.write_entry(std::string("OrvoPro login check failed: ") + e.what());
    HttpAnswer failed = show_login({LoginState::Notice::kUnreadable, 0, return_to});
    failed.status = 500;
    return failed;
  }
  if (!stored) {
    slot.end(LoginOutcome::kFailed);
    HttpAnswer wrong = show_login({LoginState::Notice::kWrong, 0, return_to});
    wrong.status = 401;
    metrics_.count_login_refusal(LoginRefusal::kWrongPassword);
    return wrong;
  }
  slot.end(LoginOutcome::kSucceeded);
  // A fresh id at every log-in, so an id known before it is worth nothing after.
  if (const std::string old = cookie_value(req, kCookie); !old.empty()) sessions_->erase(old);
  long timeout = effective_timeout_minutes(0);
  try {
    timeout = session_timeout_minutes(pools_->of(options_.database));
  } catch (const std::exception&) {
  }
  const std::string id = sessions_->create(
      {{"UserName", name}, {"UserPassword", *stored}, {kActionToken, store::random_token(16)}},
      timeout);
  // Only a path of this site: a login must not send the browser elsewhere.
  HttpAnswer in =
      HttpAnswer::redirect(302, local_return_path(return_to).value_or(options_.site.home));
  in.headers.add("Set-Cookie", session_cookie(req, id));
  return in;
}

HttpAnswer HttpHost::log_out(const HttpRequest& req) {
  if (const std::string id = cookie_value(req, kCookie); !id.empty()) sessions_->erase(id);
  HttpAnswer out = HttpAnswer::redirect(302, kLoginFormPath);
  out.headers.add("Set-Cookie", session_cookie(req, ""));
  return out;
}

HttpAnswer HttpHost::serve_static(const HttpRequest& req) {
  const auto file = static_site_.open(req.path);
  if (!file) return HttpAnswer::text(404, "Not found\n", "text/plain");
  return static_answer(req, *file);
}

namespace {

bool loopback(const std::string& address) {
  return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

}  // namespace

// On a worker: the figures of what runs beside the host may need the database.
HttpAnswer HttpHost::serve_metrics(const HttpRequest& req) {
  const std::string client = client_of(req);
  const bool allowed =
      options_.metrics_allowed ? options_.metrics_allowed(client) : loopback(client);
  // 403, not 404: that the figures exist is no secret, and an operator who
  // forgot --metrics-allow learns why at once.
  if (!allowed)
    return refusal(403, "The figures are served to the addresses of --metrics-allow only.");
  MetricsText text;
  metrics_.write(text);
  try {
    if (options_.more_metrics) options_.more_metrics(text);
  } catch (const std::exception& e) {
    // The host's own figures still go out; what failed is in the log.
    event_log_.write_entry(std::string("OrvoPro metrics incomplete: ") + e.what());
  }
  HttpAnswer answer = HttpAnswer::text(200, text.text(), MetricsText::kContentType);
  answer.headers.add("Cache-Control", "no-store");
  return answer;
}

HttpAnswer HttpHost::serve_health() {
  const std::string problem = health_.problem();
  HttpAnswer answer = problem.empty() ? HttpAnswer::text(200, "ok\n", "text/plain")
                                      : refusal(503, "The database does not answer: " + problem);
  answer.headers.add("Cache-Control", "no-store");
  return answer;
}

}  // namespace orvo::host
