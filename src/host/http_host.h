// The HTTP host: serves one instance (see `orvopro init`) over HTTP.
//
//   /admin/news/NewsSave.asp   one page run per request (GET or POST), through
//                              the page runner, on a worker thread; buffered
//                              until its first flush, then streamed in chunks
//   /admin/, /admin/index.htm  the login form; /admin/login checks it and goes
//                              on to its `return` path or the home,
//                              /admin/logout ends the session
//   a path of `site.pages`     that page's handler (see site_pages.h)
//   /metrics                   the figures in the Prometheus text format, to the
//                              clients `metrics_allowed` admits only (403 else)
//   /healthz                   200 "ok" when the database answers in time, 503 else
//   anything else              a static file of the site root (see StaticSite), with
//                              ETag, Last-Modified and the Cache-Control of its kind
//                              (see cache_policy.h); a 304 when the browser's copy holds;
//                              never the data folder (the event log's) nor the database
//
// The console's side (the administration page, the login and logout, the
// site pages below /admin/) answers only what its own origin starts (see
// `from_own_origin`), and a GET that acts (the administration page, the
// logout) from a browser that does not say where it comes from only with
// the session's `kActionToken`. With an `admin_origin` that side is served
// only to requests for that origin, which serves nothing else: the public
// pages, and the scripts in them, are then of another origin.
//
// Sessions live in the server; the browser's cookie holds a random id only.
// A request body is read only once the request may have it: a large one
// needs a live session. A page that flushes is sent uncompressed, so each
// flush reaches the browser at once.
//
// Static files are answered on the server's I/O threads; everything else
// (page runs, logins, console pages) on its workers, so a long run never
// holds up the public pages.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/clock.h"
#include "host/health_check.h"
#include "host/host_metrics.h"
#include "host/http_message.h"
#include "host/http_server.h"
#include "host/login.h"
#include "host/object_context.h"
#include "host/request_fields.h"
#include "host/request_origin.h"
#include "host/session_store.h"
#include "host/site_pages.h"
#include "host/static_files.h"
#include "store/event_log.h"

namespace orvo::host {

class AccessLog;

struct HttpHostOptions {
  std::filesystem::path site_root;  // served at "/"
  std::string database;             // address of the database the login checks
  std::filesystem::path event_log;  // the instance's events.log
  // The process's one event log, which the site's pages write to as well;
  // null: the host keeps one of its own on `event_log`. Must outlive the host.
  store::EventLog* log = nullptr;
  std::string server_name = "localhost";  // SERVER_NAME when the Host header is unusable
  bool log_requests = true;               // one access-log line per request on stderr
  // Called once a POST is answered: a change may have enqueued pages for
  // the publisher, which it wakes. Null: nothing is told.
  std::function<void()> after_post;
  bool use_syslog = true;
  DeploymentSettings settings;   // handed to every page run
  const Clock* clock = nullptr;  // the server's clock when null; tests set the time
  HttpsSettings https;           // when the session cookie is marked Secure
  // The request line and headers of a request must arrive within this.
  std::chrono::milliseconds header_deadline{std::chrono::seconds(60)};
  // A kept-alive connection that starts no next request within this ends.
  std::chrono::milliseconds idle_timeout = HttpServerLimits{}.idle_timeout;
  // A body must come at this rate at least once its first `body_grace` is over (408 else).
  size_t min_body_bytes_per_second = HttpServerLimits{}.min_body_bytes_per_second;
  std::chrono::milliseconds body_grace = HttpServerLimits{}.body_grace;
  SitePages site;  // the site's own pages, served beside the administration page
  // Threads that make the answers other than static files; 0: the default.
  size_t worker_threads = 0;
  // Threads that move the bytes of every connection; 0: one per core (at most 8).
  size_t io_threads = 0;
  // Connections one client address may hold open at once (503 beyond).
  size_t connections_per_address = 1024;
  // Memory for static files kept between requests.
  size_t static_cache_bytes = FileCache::kDefaultCapacity;
  // Sessions and the login brake in the database instead of this server's
  // memory, so that the servers sharing the database share them.
  bool shared_state = false;
  // The server's database connections, which the host lends to its own
  // statements and to every page run; null: the host keeps pools of its own.
  // Must outlive the host.
  store::ConnectionPools* pools = nullptr;
  // "http://admin.example:8080": the origin the console is served at; "" for
  // every host name. Pages written from the console then link to the public
  // site by `server_name`, which must name another origin.
  std::string admin_origin;
  // Whether a client address (see `client_of`) may read /metrics; null:
  // loopback only (127.0.0.0/8, ::1).
  std::function<bool(const std::string& address)> metrics_allowed;
  // Adds the figures of what runs beside the host (the publisher, the pools).
  std::function<void(MetricsText&)> more_metrics;
};

// Runs the administration page for one request's host objects.
using PageRunner = std::function<void(const ObjectContext&)>;

class HttpHost final : private HttpHandler {
 public:
  HttpHost(HttpHostOptions options, PageRunner run_page);
  ~HttpHost() override;
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Binds the listening socket; port 0 takes any free port. Returns the port.
  // Throws when the address cannot be had, also when another server listens on it.
  int bind(const std::string& address, int port);
  // Serves until `stop`.
  void run();
  // Thread-safe, also before `run`. Running page runs are told to end at
  // their next step (`Server::stopping`); `run` returns once they have.
  void stop();

  SessionStore& sessions() { return *sessions_; }
  // The connections the host lends (its own, or those of the options).
  store::ConnectionPools& pools() { return *pools_; }
  HostMetrics& metrics() { return metrics_; }

 private:
  Intake admit(std::shared_ptr<const HttpRequest> request) override;
  void answered(const HttpRequest& request, int status) override;
  void failed(const HttpRequest& request, std::string_view what) override;

  std::optional<HttpAnswer> refuse_before_body(const HttpRequest& req, const SitePage* site);
  std::optional<HttpAnswer> refuse_by_origin(const HttpRequest& req);
  bool console_path(const std::string& path) const;
  bool action_token_missing(const HttpRequest& req);
  bool static_path(const HttpRequest& req, const SitePage* site) const;
  void route(const HttpRequest& req, const Reply& reply, FieldList form);
  void serve_page(const HttpRequest& req, const Reply& reply, FieldList form);
  const SitePage* site_page(const std::string& path) const;
  HttpAnswer serve_site_page(const SitePage& page, const HttpRequest& req, FieldList form);
  HttpAnswer show_login(LoginState state);
  HttpAnswer log_in(const HttpRequest& req, const FieldList& form);
  HttpAnswer log_out(const HttpRequest& req);
  HttpAnswer serve_static(const HttpRequest& req);
  HttpAnswer serve_metrics(const HttpRequest& req);
  HttpAnswer serve_health();
  Route route_of(const HttpRequest& req) const;
  std::string server_name_of(const HttpRequest& req) const;
  // The client's address, also behind a trusted proxy: what the brake and the
  // page runs (REMOTE_ADDR) see.
  std::string client_of(const HttpRequest& req) const;
  std::string session_cookie(const HttpRequest& req, const std::string& id) const;

  HttpHostOptions options_;
  std::unique_ptr<store::ConnectionPools> own_pools_;  // when the options give none
  store::ConnectionPools* pools_;
  HealthCheck health_;
  HostMetrics metrics_;
  PageRunner run_page_;
  std::atomic<bool> stopping_{false};
  StaticSite static_site_;
  std::unique_ptr<SessionStore> sessions_;
  std::unique_ptr<LoginThrottle> throttle_;
  std::unique_ptr<store::FileEventLog> own_log_;  // when the options give none
  store::EventLog& event_log_;
  SystemClock clock_;
  std::unique_ptr<AccessLog> access_log_;  // when requests are logged
  // The site's pages by path, in any letter case.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, const SitePage*, FoldedHash, FoldedEqual> site_pages_;
  // Last: it ends before anything its requests use.
  std::unique_ptr<HttpServer> server_;
};

}  // namespace orvo::host
