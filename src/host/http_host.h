// The HTTP host: serves one instance (see `orvopro init`) over HTTP.
//
//   /admin/news/NewsSave.asp   one page run per request (GET or POST), through
//                              the page runner, on a worker thread; buffered
//                              until its first flush, then streamed in chunks
//   /admin/index.htm           the login form; /admin/login checks it,
//                              /admin/logout ends the session
//   anything else              a static file of the site root (see resolve_static)
//
// Sessions live in the server; the browser's cookie holds a random id only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "host/login.h"
#include "host/object_context.h"
#include "host/session_store.h"
#include "store/event_log.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orvo::host {

struct HttpHostOptions {
  std::filesystem::path site_root;        // served at "/"
  std::filesystem::path db_file;          // the database the login checks
  std::filesystem::path event_log;        // the instance's events.log
  std::string server_name = "localhost";  // SERVER_NAME when the Host header is unusable
  bool log_requests = true;               // one access-log line per request on stderr
  bool use_syslog = true;
  DeploymentSettings settings;   // handed to every page run
  const Clock* clock = nullptr;  // the server's clock when null; tests set the time
};

// Runs the administration page for one request's host objects.
using PageRunner = std::function<void(const ObjectContext&)>;

class HttpHost {
 public:
  HttpHost(HttpHostOptions options, PageRunner run_page);
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Binds the listening socket; port 0 takes any free port. Returns the port; throws on failure.
  int bind(const std::string& address, int port);
  // Serves until `stop`.
  void run();
  // Thread-safe; `run` returns soon after.
  void stop();

  SessionStore& sessions() { return sessions_; }

 private:
  void route(const httplib::Request& req, httplib::Response& res);
  void serve_page(const httplib::Request& req, httplib::Response& res);
  void log_in(const httplib::Request& req, httplib::Response& res);
  void log_out(const httplib::Request& req, httplib::Response& res);
  void serve_static(const httplib::Request& req, httplib::Response& res);
  std::string server_name_of(const httplib::Request& req) const;

  HttpHostOptions options_;
  PageRunner run_page_;
  std::unique_ptr<httplib::Server> server_;
  SessionStore sessions_;
  LoginThrottle throttle_;
  store::FileEventLog event_log_;
  SystemClock clock_;
};

}  // namespace orvo::host
