// `orvopro serve`: the HTTP host for one instance, until SIGINT or SIGTERM.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "host/http_host.h"
#include "host/object_context.h"
#include "host/site_pages.h"

namespace orvo::app {

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string server_name;         // empty: host:port
  std::string keyword_search_url;  // empty: the request's host name + "/search.asp?keyword="
  // Address ranges (CIDR) that remote image fetches may reach although not public.
  std::vector<std::string> fetch_allow;
  bool behind_https = false;                 // browsers reach the site over HTTPS only
  std::vector<std::string> trusted_proxies;  // addresses whose X-Forwarded-Proto and -For count
  int jobs = 0;                              // threads of a regeneration run; 0 for one per core
  // Sessions, the login brake and form tokens in the database, for servers sharing it;
  // always so on PostgreSQL.
  bool shared_state = false;
  bool no_shared_work = false;  // regeneration runs stay on the server that starts them
  // The origin the console is served at ("http://admin.example:8080"), which
  // then serves nothing else; "": at every host name. Needs `server_name`.
  std::string admin_origin;
  int io_threads = 0;                  // 0: one per usable core, at most 8
  int publisher_threads = 2;           // that write the pages of the publish queue
  int connections_per_address = 1024;  // open at once from one client address
  bool no_access_log = false;          // no line per request on stderr
  // Address ranges (CIDR) of the clients that may read /metrics; empty: loopback.
  std::vector<std::string> metrics_allow;
};

// One request of the administration page: the component, start to end.
void run_component(const host::ObjectContext& objects);
// `run`, with the server's sitemap writer (which must outlive the runner)
// handed to every request.
host::PageRunner with_sitemap(host::SitemapMarks& sitemap, host::PageRunner run = run_component);

struct InstancePaths;

// The administration console of the instance, as `serve` plugs it into the
// host; `clock` null for the system clock; `pools` the server's connections
// (null: each request opens its own) and `log` the process's event log (null:
// failures show on the page alone), which must outlive the pages.
host::SitePages console_site(const InstancePaths& paths, const host::DeploymentSettings& settings,
                             const Clock* clock = nullptr, bool shared_state = false,
                             store::ConnectionPools* pools = nullptr,
                             store::EventLog* log = nullptr);

// Everything of the site that `serve` plugs into the host: the console and
// the public site's scripts; the rest as for `console_site`.
host::SitePages site_pages(const InstancePaths& paths, const host::DeploymentSettings& settings,
                           const Clock* clock = nullptr, bool shared_state = false,
                           store::ConnectionPools* pools = nullptr, store::EventLog* log = nullptr);

// Brings the instance's database up to this version's schema (new tables,
// columns and the search index); nothing stored is changed. Throws when the
// database cannot be opened or changed.
void upgrade_database(const InstancePaths& paths);

// Returns the process exit code.
int serve(const std::filesystem::path& dir, const ServeOptions& options);

}  // namespace orvo::app
