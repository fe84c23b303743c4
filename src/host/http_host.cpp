#include "host/http_host.h"

#include <httplib.h>
#include <re2/re2.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "base/text.h"
#include "host/local_server.h"
#include "host/request_fields.h"
#include "host/static_files.h"
#include "host/streaming_response.h"

namespace orvo::host {

namespace {

constexpr const char* kPagePath = "/admin/news/NewsSave.asp";
constexpr const char* kLoginFormPath = "/admin/index.htm";
constexpr const char* kLoginPath = "/admin/login";
constexpr const char* kLogoutPath = "/admin/logout";
constexpr const char* kCookie = "orvo_session";
constexpr size_t kMaxBody = 32u << 20;
constexpr const char* kHtml = "text/html; charset=utf-8";

FieldList parse_urlencoded(std::string_view text) {
  FieldList fields;
  for (const std::string& pair : text::split(text, '&')) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
    fields.emplace_back(httplib::detail::decode_url(name, true),
                        httplib::detail::decode_url(value, true));
  }
  return fields;
}

FieldList query_fields(const httplib::Request& req) {
  const size_t q = req.target.find('?');
  return q == std::string::npos ? FieldList{}
                                : parse_urlencoded(std::string_view(req.target).substr(q + 1));
}

FieldList form_fields(const httplib::Request& req) {
  if (req.is_multipart_form_data()) {
    FieldList fields;
    for (const auto& [name, part] : req.files) fields.emplace_back(name, part.content);
    return fields;
  }
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
    return parse_urlencoded(req.body);
  return {};
}

std::string cookie_value(const httplib::Request& req, std::string_view name) {
  for (const std::string& part : text::split(req.get_header_value("Cookie"), ';')) {
    const std::string_view kv = text::trim(part);
    const size_t eq = kv.find('=');
    if (eq != std::string_view::npos && kv.substr(0, eq) == name)
      return std::string(kv.substr(eq + 1));
  }
  return "";
}

// A Host header that is a plain host name or address, with an optional port.
bool usable_host(std::string_view host) {
  static const RE2 kHost(R"((\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?)");
  return host.size() <= 255 && RE2::FullMatch(host, kHost);
}

// The host and port of an absolute address ("http://host:port/path"), or "".
std::string authority_of(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return "";
  address.remove_prefix(scheme + 3);
  return std::string(address.substr(0, address.find_first_of("/?#")));
}

// The administration page acts with the administrator's session, so a form
// or link on another site must not reach it: when the browser names where the
// request comes from, that must be this site. Requests that name nothing
// (a typed address, a bookmark) pass.
bool from_this_site(const httplib::Request& req) {
  const std::string host = req.get_header_value("Host");
  for (const char* header : {"Origin", "Referer"}) {
    if (!req.has_header(header)) continue;
    if (!text::iequals(authority_of(req.get_header_value(header)), host)) return false;
  }
  return true;
}

void redirect_to(httplib::Response& res, const std::string& location) {
  res.status = 302;
  res.set_header("Location", location);
}

std::string session_cookie(const std::string& id, bool clear = false) {
  return std::string(kCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Lax" +
         (clear ? "; Max-Age=0" : "");
}

// Everything one page run needs; shared by the worker thread and the
// response that streams its output, so it lives until both are done.
struct PageJob {
  PageJob(FieldList query, FieldList form, std::map<std::string, std::string> vars,
          const HttpHostOptions& options, SessionStore& sessions, std::string session_id,
          SessionValues values)
      : request(std::move(query), std::move(form), std::move(vars)),
        server(options.site_root / "admin" / "news", options.site_root),
        session(sessions, std::move(session_id), std::move(values)),
        channel(std::make_shared<ResponseChannel>()),
        response(channel) {}

  FieldRequest request;
  LocalServer server;
  StoredSession session;
  std::shared_ptr<ResponseChannel> channel;
  StreamingResponse response;
  std::thread worker;
};

}  // namespace

HttpHost::HttpHost(HttpHostOptions options, PageRunner run_page)
    : options_(std::move(options)),
      run_page_(std::move(run_page)),
      server_(std::make_unique<httplib::Server>()),
      event_log_(options_.event_log, options_.use_syslog) {
  server_->set_payload_max_length(kMaxBody);
  // One route for everything (the body is read before handlers run); `route` picks the handler.
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    route(req, res);
  };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  if (options_.log_requests) {
    server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s \"%s %s\" %d\n", store::local_timestamp().c_str(),
                   req.remote_addr.c_str(), req.method.c_str(), req.path.c_str(), res.status);
    });
  }
}

HttpHost::~HttpHost() = default;

int HttpHost::bind(const std::string& address, int port) {
  const int bound = port == 0 ? server_->bind_to_any_port(address)
                              : (server_->bind_to_port(address, port) ? port : -1);
  if (bound <= 0)
    throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
  return bound;
}

void HttpHost::run() {
  server_->listen_after_bind();
}

void HttpHost::stop() {
  server_->stop();
}

void HttpHost::route(const httplib::Request& req, httplib::Response& res) {
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  // A HEAD must not run an action of the page.
  if (text::iequals(req.path, kPagePath) && (req.method == "GET" || post))
    return serve_page(req, res);
  if (text::iequals(req.path, kLoginFormPath) && get) return res.set_content(login_page(""), kHtml);
  if (text::iequals(req.path, kLoginPath) && post) return log_in(req, res);
  if (text::iequals(req.path, kLogoutPath) && (get || post)) return log_out(req, res);
  if (get) return serve_static(req, res);
  res.status = 405;
  res.set_content("Method not allowed\n", "text/plain");
}

std::string HttpHost::server_name_of(const httplib::Request& req) const {
  const std::string host = req.get_header_value("Host");
  return usable_host(host) ? host : options_.server_name;
}

void HttpHost::serve_page(const httplib::Request& req, httplib::Response& res) {
  if (!from_this_site(req)) {
    res.status = 403;
    return res.set_content("This page accepts requests from this site's own pages only.\n",
                           "text/plain");
  }
  std::string session_id = cookie_value(req, kCookie);
  std::optional<SessionValues> values =
      session_id.empty() ? std::nullopt : sessions_.find(session_id);
  if (!values) session_id.clear();
  auto job = std::make_shared<PageJob>(
      query_fields(req), form_fields(req),
      std::map<std::string, std::string>{{"SERVER_NAME", server_name_of(req)},
                                         {"PATH_INFO", kPagePath},
                                         {"REMOTE_ADDR", req.remote_addr}},
      options_, sessions_, session_id, values.value_or(SessionValues{}));

  job->worker = std::thread([this, raw = job.get()] {
    try {
      run_page_(ObjectContext{&raw->server, &raw->session, &raw->request, &raw->response,
                              &event_log_, options_.clock ? options_.clock : &clock_,
                              &options_.settings});
    } catch (const std::exception& e) {
      event_log_.write_entry(std::string("OrvoPro page run failed: ") + e.what());
    } catch (...) {
      event_log_.write_entry("OrvoPro page run failed");
    }
    raw->channel->finish();
  });

  res.set_header("Cache-Control", "no-store");
  if (!job->channel->wait_until_started()) {
    job->worker.join();
    if (const auto location = job->channel->redirect_location()) return redirect_to(res, *location);
    return res.set_content(job->channel->take_body(), kHtml);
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
      [job](bool) {
        job->channel->abandon();
        if (job->worker.joinable()) job->worker.join();
      });
}

void HttpHost::log_in(const httplib::Request& req, httplib::Response& res) {
  if (const long wait = throttle_.begin_attempt(req.remote_addr); wait > 0) {
    res.status = 429;
    res.set_header("Retry-After", std::to_string(wait));
    return res.set_content(
        login_page("Too many failed log-ins. Try again in " + std::to_string(wait) + " seconds."),
        kHtml);
  }
  std::string name, password;
  for (const auto& [key, value] : form_fields(req)) {
    if (text::iequals(key, "UserName")) name = value;
    if (text::iequals(key, "UserPassword")) password = value;
  }
  std::optional<std::string> stored;
  try {
    stored = check_login(options_.db_file, name, password);
  } catch (const std::exception& e) {
    event_log_.write_entry(std::string("OrvoPro login check failed: ") + e.what());
    res.status = 500;
    return res.set_content(login_page("The user table cannot be read; see the event log."), kHtml);
  }
  if (!stored) {
    res.status = 401;
    return res.set_content(login_page("The user name or the password is wrong."), kHtml);
  }
  throttle_.succeeded(req.remote_addr);
  // A fresh id at every log-in, so an id known before it is worth nothing after.
  if (const std::string old = cookie_value(req, kCookie); !old.empty()) sessions_.erase(old);
  long timeout = effective_timeout_minutes(0);
  try {
    timeout = session_timeout_minutes(options_.db_file);
  } catch (const std::exception&) {
  }
  const std::string id = sessions_.create({{"UserName", name}, {"UserPassword", *stored}}, timeout);
  res.set_header("Set-Cookie", session_cookie(id));
  redirect_to(res, kPagePath);
}

void HttpHost::log_out(const httplib::Request& req, httplib::Response& res) {
  if (const std::string id = cookie_value(req, kCookie); !id.empty()) sessions_.erase(id);
  res.set_header("Set-Cookie", session_cookie("", true));
  redirect_to(res, kLoginFormPath);
}

void HttpHost::serve_static(const httplib::Request& req, httplib::Response& res) {
  const auto file = resolve_static(options_.site_root, req.path);
  std::ifstream in;
  if (file) in.open(*file, std::ios::binary);
  if (!file || !in) {
    res.status = 404;
    return res.set_content("Not found\n", "text/plain");
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  res.set_content(bytes.str(), content_type_of(*file));
}

}  // namespace orvo::host
