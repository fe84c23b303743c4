#include "host/http_host.h"

#include <httplib.h>
#include <re2/re2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/text.h"
#include "host/cache_policy.h"
#include "host/conditional_get.h"
#include "host/connection_server.h"
#include "host/form_reader.h"
#include "host/local_server.h"
#include "host/request_fields.h"
#include "host/shared_login_throttle.h"
#include "host/shared_session_store.h"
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
constexpr size_t kMaxBody = 32u << 20;
static_assert(CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH == kMaxBody,
              "the build gives httplib.h the host's body limit");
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

FieldList query_fields(const httplib::Request& req) {
  const size_t q = req.target.find('?');
  return q == std::string::npos ? FieldList{}
                                : parse_urlencoded(std::string_view(req.target).substr(q + 1));
}

// A Host header that is a plain host name or address, with an optional port.
bool usable_host(std::string_view host) {
  static const RE2 kHost(R"((\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?)");
  return host.size() <= 255 && RE2::FullMatch(host, kHost);
}

uint64_t declared_length(const httplib::Request& req) {
  return req.get_header_value<uint64_t>("Content-Length");
}

// A body of unknown length counts as large.
bool large_body(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") || declared_length(req) > kMaxBodyWithoutSession;
}

void redirect_to(httplib::Response& res, const std::string& location) {
  res.status = 302;
  res.set_header("Location", location);
}

// Every line of a header the browser may have sent more than once, as one list.
std::optional<std::string> header_list(const httplib::Request& req, const char* name) {
  const size_t count = req.get_header_value_count(name);
  if (count == 0) return std::nullopt;
  std::string list;
  for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + req.get_header_value(name, i);
  return list;
}

Conditions conditions_of(const httplib::Request& req) {
  return {header_list(req, "If-None-Match"),
          req.has_header("If-Modified-Since")
              ? std::optional<std::string>(req.get_header_value("If-Modified-Since"))
              : std::nullopt};
}

void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(why + "\n", "text/plain");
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

void send_answer(httplib::Response& res, const SiteAnswer& answer) {
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  if (!answer.location.empty()) {
    res.status = answer.status == 303 ? 303 : 302;
    res.set_header("Location", answer.location);
    return;
  }
  res.status = answer.status;
  res.set_content(answer.body, answer.content_type);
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
  std::thread worker;
  // What the site's guard sees of this run; set when there is a guard.
  std::optional<SiteRequest> guarded;
};

}  // namespace

HttpHost::HttpHost(HttpHostOptions options, PageRunner run_page)
    : options_(std::move(options)),
      own_pools_(options_.pools ? nullptr : std::make_unique<store::ConnectionPools>()),
      pools_(options_.pools ? options_.pools : own_pools_.get()),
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
  server_ = std::make_unique<ConnectionServer>(
      options_.header_deadline,
      [](httplib::Request& req) {
        // The library compresses a streamed response whole before it sends any
        // of it, so a page that flushes would reach the browser only at its end.
        if (text::iequals(req.path, kPagePath)) req.headers.erase("Accept-Encoding");
        take_multipart_raw(req);
      },
      options_.worker_threads);
  // What escapes a handler (the shared session table out of reach, say) is
  // logged, so a 500 says why somewhere.
  server_->set_exception_handler(
      [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          event_log_.write_entry("OrvoPro request " + req.path + " failed: " + e.what());
        } catch (...) {
          event_log_.write_entry("OrvoPro request " + req.path + " failed");
        }
        refuse(res, 500, "The request failed; see the event log.");
      });
  server_->set_payload_max_length(kMaxBody);
  server_->set_tcp_nodelay(true);
  server_->set_socket_options(listen_exclusively);
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return refuse_before_body(req, res) ? httplib::Server::HandlerResponse::Handled
                                        : httplib::Server::HandlerResponse::Unhandled;
  });
  server_->set_expect_100_continue_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        return refuse_before_body(req, res) ? res.status : 100;
      });
  // One route for everything; `route` picks the handler. A POST reaches it
  // before its body is read.
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    route(req, res, nullptr);
  });
  server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& body) { route(req, res, &body); });
  if (options_.log_requests) {
    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s \"%s %s\" %d\n", store::local_timestamp().c_str(),
                   client_of(req).c_str(), req.method.c_str(), req.path.c_str(), res.status);
    });
  }
}

HttpHost::~HttpHost() {
  server_->close_listener();
}

int HttpHost::bind(const std::string& address, int port) {
  errno = 0;
  const int bound = port == 0 ? server_->bind_to_any_port(address)
                              : (server_->bind_to_port(address, port) ? port : -1);
  if (bound <= 0) {
    const int error = errno;
    std::string why = "cannot listen on " + address + ":" + std::to_string(port);
    if (error == EADDRINUSE)
      why += ": the address is in use (is another server running on it?)";
    else if (error != 0)
      why += std::string(": ") + std::strerror(error);
    throw std::runtime_error(why);
  }
  server_->widen_backlog();
  return bound;
}

void HttpHost::run() {
  server_->listen_after_bind();
}

void HttpHost::stop() {
  // The flag first: page runs that see it end, and with them the responses
  // that the server waits for once the listener has closed.
  stopping_ = true;
  server_->close_listener();
}

// Answers what needs no body, before the library reads any: a refused
// request must not make the server take in (and hold) what it sends.
bool HttpHost::refuse_before_body(const httplib::Request& req, httplib::Response& res) {
  const bool page = text::iequals(req.path, kPagePath);
  const bool login = text::iequals(req.path, kLoginPath);
  const bool post = req.method == "POST";
  // A site page acts with the session as the administration page does.
  const bool site = site_page(req.path) != nullptr;
  const bool may_post = page || login || site || text::iequals(req.path, kLogoutPath);
  if (post ? !may_post : req.method != "GET" && req.method != "HEAD") {
    refuse(res, 405, "Method not allowed");
    return true;
  }
  if (refuse_by_origin(req, res)) return true;
  // The public site's scripts take forms from the public pages.
  if (site && post && !console_path(req.path) && !from_this_site(req)) {
    refuse(res, 403, "This page accepts requests from this site's own pages only.");
    return true;
  }
  if (!post || !large_body(req)) return false;
  // The library would read such a body through to drop it.
  if (declared_length(req) > kMaxBody) {
    refuse(res, 413, "The request is too large.");
    return true;
  }
  const std::string id = cookie_value(req, kCookie);
  if ((page || site) && !id.empty() && sessions_->find(id)) return false;
  // Without a session the page would only send the browser to the log-in.
  if (page)
    redirect_to(res, kPageLoginRedirect);
  else
    refuse(res, 413, "The request is too large.");
  return true;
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
bool HttpHost::refuse_by_origin(const httplib::Request& req, httplib::Response& res) {
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool console = console_path(req.path);
  const std::string& admin = options_.admin_origin;
  if (!admin.empty()) {
    const bool to_admin = addressed_to(req, admin);
    if (to_admin && !under_admin(req.path)) {
      // A public page at the console's origin would run its scripts as the console.
      redirect_to(res, std::string(over_https(req, options_.https) ? "https://" : "http://") +
                           options_.server_name + req.target);
      return true;
    }
    if (!to_admin && console) {
      // The log-in link of the public pages leads on to the console.
      if (get && login_form_path(req.path)) {
        redirect_to(res, admin + req.target);
        return true;
      }
      refuse(res, 403, "The console is served at " + admin + "/admin/ only.");
      return true;
    }
  }
  // The login form changes nothing, and other sites may link to it.
  if (!console || (get && login_form_path(req.path))) return false;
  if (!from_own_origin(req, admin)) {
    refuse(res, 403, "This page accepts requests from the console's own pages only.");
    return true;
  }
  if (action_token_missing(req)) {
    refuse(res, 403, "This link lacks the session's token; open it from the console's own pages.");
    return true;
  }
  return false;
}

// A GET that acts, from a browser that does not say where it comes from (an
// old one, a script), needs the session's token in its query: the pages
// write it into their links, and another site cannot know it.
bool HttpHost::action_token_missing(const httplib::Request& req) {
  const bool acting = text::iequals(req.path, kPagePath) || text::iequals(req.path, kLogoutPath);
  if (req.method == "POST" || !acting || req.has_header("Sec-Fetch-Site")) return false;
  const std::string id = cookie_value(req, kCookie);
  const std::optional<SessionValues> values = id.empty() ? std::nullopt : sessions_->find(id);
  // Without a session nothing can change: the page sends the browser to the login.
  if (!values) return false;
  const auto token = values->find(kActionToken);
  return token == values->end() || token->second.empty() ||
         !store::same_secret(field_of(query_fields(req), kActionToken), token->second);
}

void HttpHost::route(const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader* body) {
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  FieldList form;
  if (post && body && !read_form(req, res, *body, kMaxBody, form))
    return refuse(res, res.status, "The request body cannot be read.");
  // A HEAD must not run an action of the page.
  if (text::iequals(req.path, kPagePath) && (req.method == "GET" || post))
    return serve_page(req, res, std::move(form));
  if (login_form_path(req.path) && get) {
    return show_login(res, {.return_to = field_of(query_fields(req), "return")});
  }
  if (text::iequals(req.path, kLoginPath) && post) return log_in(req, res, form);
  if (const SitePage* page = site_page(req.path); page && (get || post))
    return serve_site_page(*page, req, res, std::move(form));
  if (text::iequals(req.path, kLogoutPath) && (get || post)) return log_out(req, res);
  if (get) return serve_static(req, res);
  refuse(res, 405, "Method not allowed");
}

std::string HttpHost::client_of(const httplib::Request& req) const {
  return client_address(req, options_.https.trusted_proxies);
}

std::string HttpHost::server_name_of(const httplib::Request& req) const {
  // What the console's side writes links to the public site, not to the console.
  if (!options_.admin_origin.empty() && addressed_to(req, options_.admin_origin))
    return options_.server_name;
  const std::string host = req.get_header_value("Host");
  return usable_host(host) ? host : options_.server_name;
}

std::string HttpHost::session_cookie(const httplib::Request& req, const std::string& id) const {
  // Strict: a request that another site starts carries no session at all.
  return std::string(kCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict" +
         (over_https(req, options_.https) ? "; Secure" : "") + (id.empty() ? "; Max-Age=0" : "");
}

void HttpHost::serve_page(const httplib::Request& req, httplib::Response& res, FieldList form) {
  std::string session_id = cookie_value(req, kCookie);
  std::optional<SessionValues> values =
      session_id.empty() ? std::nullopt : sessions_->find(session_id);
  if (!values) session_id.clear();
  auto job = std::make_shared<PageJob>(
      query_fields(req), std::move(form),
      std::map<std::string, std::string>{{"SERVER_NAME", server_name_of(req)},
                                         {"PATH_INFO", kPagePath},
                                         {"REMOTE_ADDR", client_of(req)}},
      options_, stopping_, *sessions_, session_id, values.value_or(SessionValues{}));
  const std::shared_ptr<PageGuard> guard = options_.site.guard;
  if (guard) {
    job->guarded =
        SiteRequest{req.method, req.target, &job->request, values, session_id, sessions_.get()};
    if (const auto answer = guard->before_run(*job->guarded)) {
      res.set_header("Cache-Control", "no-store");
      return send_answer(res, *answer);
    }
  }
  job->worker = std::thread([this, raw = job.get()] {
    try {
      run_page_(ObjectContext{&raw->server, &raw->session, &raw->request, &raw->response,
                              &event_log_, options_.clock ? options_.clock : &clock_,
                              &options_.settings, pools_});
    } catch (const std::exception& e) {
      event_log_.write_entry(std::string("OrvoPro page run failed: ") + e.what());
    } catch (...) {
      event_log_.write_entry("OrvoPro page run failed");
    }
    raw->channel->finish();
  });

  res.set_header("Cache-Control", "no-store");
  // Links the page writes may carry the session's token: none leaves in a Referer.
  res.set_header("Referrer-Policy", "same-origin");
  if (!job->channel->wait_until_started()) {
    job->worker.join();
    const auto location = job->channel->redirect_location();
    std::string body = location ? "" : job->channel->take_body();
    if (guard)
      if (const auto answer = guard->after_run(*job->guarded, location ? nullptr : &body))
        return send_answer(res, *answer);
    if (location) return redirect_to(res, *location);
    return res.set_content(body, kHtml);
  }
  res.set_chunked_content_provider(
      kHtml,
      [job](size_t, httplib::DataSink& sink) {
        const std::optional<std::string> chunk = job->channel->next_chunk();
        if (!chunk) {
          sink.done();
          return true;
        }
        if (!sink.write(chunk->data(), chunk->size())) {
          job->channel->abandon();
          return false;
        }
        return true;
      },
      [job, guard](bool) {
        job->channel->abandon();
        if (job->worker.joinable()) job->worker.join();
        // The guard settles what it began; a streamed page cannot be replaced.
        if (guard) guard->after_run(*job->guarded, nullptr);
      });
}

const SitePage* HttpHost::site_page(const std::string& path) const {
  const auto found = options_.site.pages.find(text::to_lower(path));
  return found == options_.site.pages.end() ? nullptr : &found->second;
}

void HttpHost::serve_site_page(const SitePage& page, const httplib::Request& req,
                               httplib::Response& res, FieldList form) {
  std::string session_id = cookie_value(req, kCookie);
  std::optional<SessionValues> values =
      session_id.empty() ? std::nullopt : sessions_->find(session_id);
  if (!values) session_id.clear();
  const FieldRequest fields(query_fields(req), std::move(form),
                            {{"SERVER_NAME", server_name_of(req)},
                             {"PATH_INFO", req.path},
                             {"REMOTE_ADDR", client_of(req)}});
  res.set_header("Cache-Control", "no-store");
  try {
    send_answer(res, page(SiteRequest{req.method, req.target, &fields, values, session_id,
                                      sessions_.get()}));
  } catch (const std::exception& e) {
    event_log_.write_entry(std::string("OrvoPro console page ") + req.path +
                           " failed: " + e.what());
    refuse(res, 500, "The page failed; see the event log.");
  }
}

void HttpHost::show_login(httplib::Response& res, LoginState state) {
  state.return_to = local_return_path(state.return_to).value_or("");
  res.set_header("Cache-Control", "no-store");
  res.set_content(options_.site.login_form ? options_.site.login_form(state)
                                           : login_page(login_notice_text(state)),
                  kHtml);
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

void HttpHost::log_in(const httplib::Request& req, httplib::Response& res, const FieldList& form) {
  const std::string return_to = field_of(form, "return");
  const std::string name = field_of(form, "UserName");
  const std::string password = field_of(form, "UserPassword");
  const std::string address = client_of(req);
  const std::string user = brake_user(name);
  if (const Admission a = admission_of(*throttle_, address, user); a.kind != Admission::kAdmitted) {
    show_login(res, {LoginState::Notice::kTooMany, a.wait_seconds, return_to});
    res.status = 429;
    res.set_header("Retry-After", std::to_string(a.wait_seconds));
    return;
  }
  AttemptSlot slot(*throttle_, address, user, event_log_);
  std::optional<std::string> stored;
  try {
    stored = check_login(pools_->of(options_.database), name, password);
  } catch (const std::exception& e) {
    event_log_.write_entry(std::string("OrvoPro login check failed: ") + e.what());
    show_login(res, {LoginState::Notice::kUnreadable, 0, return_to});
    res.status = 500;
    return;
  }
  if (!stored) {
    slot.end(LoginOutcome::kFailed);
    show_login(res, {LoginState::Notice::kWrong, 0, return_to});
    res.status = 401;
    return;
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
  res.set_header("Set-Cookie", session_cookie(req, id));
  // Only a path of this site: a login must not send the browser elsewhere.
  redirect_to(res, local_return_path(return_to).value_or(options_.site.home));
}

void HttpHost::log_out(const httplib::Request& req, httplib::Response& res) {
  if (const std::string id = cookie_value(req, kCookie); !id.empty()) sessions_->erase(id);
  res.set_header("Set-Cookie", session_cookie(req, ""));
  redirect_to(res, kLoginFormPath);
}

void HttpHost::serve_static(const httplib::Request& req, httplib::Response& res) {
  const auto file = static_site_.open(req.path);
  if (!file) {
    res.status = 404;
    return res.set_content("Not found\n", "text/plain");
  }
  const std::string etag = etag_of(file->stamp);
  const std::time_t mtime =
      std::chrono::duration_cast<std::chrono::seconds>(file->stamp.mtime).count();
  res.set_header("ETag", etag);
  // On the 304 as well: it renews the browser's copy.
  res.set_header("Cache-Control", cache_control_of(req.path, file->path));
  // A date of the second that is still running would also be the date of a
  // change later in it: such a copy must not be asked about by its date.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Conditions conditions = conditions_of(req);
  if (now - file->stamp.mtime >= std::chrono::seconds(1))
    res.set_header("Last-Modified", http_date(mtime));
  else
    conditions.if_modified_since.reset();
  if (not_modified(conditions, etag, mtime)) {
    res.status = 304;
    return;
  }
  const std::string type = content_type_of(file->path);
  if (file->contents) return res.set_content(file->contents->bytes, type);
  // Too large to keep: read piece by piece as the connection takes it.
  res.set_content_provider(
      static_cast<size_t>(file->stamp.size), type,
      [handle = file->handle](size_t offset, size_t length, httplib::DataSink& sink) {
        std::vector<char> buffer(std::min<size_t>(length, 1 << 16));
        const ssize_t n =
            ::pread(handle->fd(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
        return n > 0 && sink.write(buffer.data(), static_cast<size_t>(n));
      });
}

}  // namespace orvo::host
