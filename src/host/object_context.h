// What a host gives the component for one request: the four host objects,
// the event log, the clock, the server's database connections and its
// sitemap writer. A host object left null fails with "Object required" at
// its first use, through the component's error handler.
#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "host/run_progress.h"
#include "host/sitemap_marks.h"
#include "host/web_host.h"
#include "store/connection_pool.h"
#include "store/event_log.h"

namespace orvo::host {

// Settings of the installation rather than of the site's database.
struct DeploymentSettings {
  // The keyword search page that article pages link to; "" for
  // "http://" + the request's host name + "/search.asp?keyword=".
  std::string keyword_search_url;
  // Address ranges (CIDR) that remote image fetches may reach although they
  // are not public, such as an intranet image server.
  std::vector<std::string> fetch_allow;
  // Threads that a regeneration run writes article and review pages on; 0
  // for one per core.
  int jobs = 0;
  // This server among the servers sharing the database, which may split a
  // regeneration run among them; "" keeps every run on its own server.
  std::string server_id;
  // Articles in one slice of such a run: enough to be worth a trip to the
  // database, few enough that the last slices of a category spread out.
  int shared_slice_articles = 32;
};

struct ObjectContext {
  Server* server = nullptr;
  Session* session = nullptr;
  Request* request = nullptr;
  Response* response = nullptr;
  store::EventLog* event_log = nullptr;
  const Clock* clock = nullptr;
  const DeploymentSettings* settings = nullptr;  // null: every setting at its default
  // The server's connections, lent to the request; null: it opens its own.
  store::ConnectionPools* pools = nullptr;
  // The server's sitemap writer; null: the request writes the sitemap itself.
  SitemapMarks* sitemap = nullptr;
  // The server's count of regeneration runs under way; null: none is kept.
  RunProgress* run_progress = nullptr;
};

}  // namespace orvo::host
