#include "app/serve.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <optional>
#include <thread>

#include "app/draft_scheduler.h"
#include "app/identity_check.h"
#include "app/instance.h"
#include "app/language_upgrade.h"
#include "app/serve_metrics.h"
#include "console/frame/console.h"
#include "engine/component.h"
#include "host/http_host.h"
#include "pages/sitemap_writer.h"
#include "publisher/publisher.h"
#include "reader/reader.h"
#include "regen/slice_helper.h"
#include "remote/address_range.h"
#include "site/site_paths.h"
#include "store/connection_pool.h"
#include "store/file_store.h"
#include "store/password.h"
#include "store/schema.h"

namespace orvo::app {

void run_component(const host::ObjectContext& objects) {
  engine::OrvoPronewssave page(objects);
  page.I_init();
  page.OnEndPage();
}

host::PageRunner with_sitemap(host::SitemapMarks& sitemap, host::PageRunner run) {
  return [&sitemap, run = std::move(run)](const host::ObjectContext& objects) {
    host::ObjectContext with = objects;
    with.sitemap = &sitemap;
    run(with);
  };
}

namespace {

host::SiteSetup site_setup(const InstancePaths& paths, const host::DeploymentSettings& settings,
                           const Clock* clock, store::ConnectionPools* pools,
                           store::EventLog* log) {
  return {.site_root = paths.site_root,
          .database = paths.db,
          .event_log = paths.events,
          .log = log,
          .clock = clock,
          .settings = settings,
          .pools = pools};
}

}  // namespace

host::SitePages console_site(const InstancePaths& paths, const host::DeploymentSettings& settings,
                             const Clock* clock, bool shared_state, store::ConnectionPools* pools,
                             store::EventLog* log) {
  console::ConsoleSetup setup{site_setup(paths, settings, clock, pools, log)};
  setup.shared_state = shared_state;
  return console::console_pages(setup);
}

host::SitePages site_pages(const InstancePaths& paths, const host::DeploymentSettings& settings,
                           const Clock* clock, bool shared_state, store::ConnectionPools* pools,
                           store::EventLog* log) {
  host::SitePages site = console_site(paths, settings, clock, shared_state, pools, log);
  site.pages.merge(reader::reader_pages(site_setup(paths, settings, clock, pools, log)));
  return site;
}

void upgrade_database(const InstancePaths& paths) {
  store::Database db = store::Database::open(paths.db);
  store::create_schema(db);
}

int serve(const std::filesystem::path& dir, const ServeOptions& options) {
  const InstancePaths paths(dir);
  if (!store::is_postgres_address(paths.db) && !std::filesystem::exists(paths.db)) {
    std::cerr << "orvopro: " << paths.root.string()
              << " holds no instance (run orvopro init first)\n";
    return 1;
  }
  // The pages written from the console link to the public site by this name.
  if (!options.admin_origin.empty() && options.server_name.empty()) {
    std::cerr << "orvopro: --admin-origin needs --server-name, the public site's host name\n";
    return 1;
  }
  // Checked once here, so a typo stops the start instead of failing every fetch.
  try {
    remote::parse_allow_list(options.fetch_allow);
  } catch (const std::exception& e) {
    std::cerr << "orvopro: --fetch-allow: " << e.what() << "\n";
    return 1;
  }
  std::function<bool(const std::string&)> metrics_allowed;
  try {
    metrics_allowed = metrics_access(options.metrics_allow);
  } catch (const std::exception& e) {
    std::cerr << "orvopro: --metrics-allow: " << e.what() << "\n";
    return 1;
  }
  // An instance made by an older version gains what this one reads.
  try {
    upgrade_database(paths);
  } catch (const std::exception& e) {
    std::cerr << "orvopro: the database cannot be brought up to date: " << e.what() << "\n";
    return 1;
  }
  try {
    if (const int added = complete_language_files(paths.admin / "language"); added > 0)
      std::cerr << "orvopro: added " << added
                << " text(s) this version needs to the language files\n";
  } catch (const std::exception& e) {
    std::cerr << "orvopro: the language files cannot be brought up to date: " << e.what() << "\n";
    return 1;
  }
  // Checked before anything is written to the folder: a copy of it, or an
  // empty one, would take pages that readers never see.
  try {
    if (const IdentityCheck check = settle_identity(paths); !check.problem.empty()) {
      std::cerr << "orvopro: refusing to serve: " << check.problem << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "orvopro: the instance identity cannot be checked: " << e.what() << "\n";
    return 1;
  }
  // Other servers of the folder may be writing: only what a stopped writer
  // left, or what is too old to be a write under way, goes.
  if (const int left = store::remove_temp_files(paths.site_root); left > 0)
    std::cerr << "orvopro: removed " << left << " unfinished file(s) a stop left\n";
  // SIGINT and SIGTERM are taken by one thread that stops the server, so that
  // no request thread is interrupted half-way.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  // A PostgreSQL database is there to be shared by several servers, so the
  // state that must hold across them lives in it without being asked for.
  const bool shared_state = options.shared_state || store::is_postgres_address(paths.db);
  const bool shared_work = shared_state && !options.no_shared_work;
  const std::string server_id = shared_work ? store::random_token(12) : "";
  // Every request, page run and helper thread of this server borrows its
  // connection here and writes to this log; declared before all of them, so
  // they go after them. One log: two on one file would split long lines. A
  // server among several has a file of its own, which the console reads
  // beside the others'.
  store::FileEventLog log(server_id.empty() ? paths.events
                                            : store::server_event_log(paths.events, server_id));
  store::ConnectionPools pools;
  host::HttpHostOptions host_options;
  host_options.site_root = paths.site_root;
  host_options.database = paths.db;
  host_options.pools = &pools;
  host_options.event_log = paths.events;
  host_options.log = &log;
  host_options.server_name = options.server_name.empty()
                                 ? options.host + ":" + std::to_string(options.port)
                                 : options.server_name;
  host_options.settings.keyword_search_url = options.keyword_search_url;
  host_options.settings.fetch_allow = options.fetch_allow;
  host_options.settings.jobs = options.jobs;
  host_options.https = {options.behind_https, options.trusted_proxies};
  host_options.admin_origin = options.admin_origin;
  host_options.io_threads = static_cast<size_t>(std::max(0, options.io_threads));
  host_options.connections_per_address =
      static_cast<size_t>(std::max(1, options.connections_per_address));
  host_options.log_requests = !options.no_access_log;
  host_options.shared_state = shared_state;
  host_options.settings.server_id = server_id;
  host_options.site =
      site_pages(paths, host_options.settings, nullptr, host_options.shared_state, &pools, &log);
  // Goes after the host, which has then ended every request that marks it.
  pages::SitemapWriter sitemap(
      {.database = paths.db, .site_root = paths.site_root, .event_log = &log, .pools = &pools});
  // Drains what the queue holds from the start on; goes after the host too,
  // which wakes it after each form it answers.
  std::optional<publisher::Publisher> publisher;
  // Publishes scheduled drafts; a form answered may have scheduled one.
  std::optional<DraftScheduler> scheduler;
  host_options.after_post = [&publisher, &scheduler] {
    if (publisher) publisher->poke();
    if (scheduler) scheduler->poke();
  };
  // Set once the publisher runs; /metrics reads it on the host's workers,
  // which start only after it is set.
  const publisher::Publisher* running_publisher = nullptr;
  host::RunProgress run_progress;
  host_options.metrics_allowed = metrics_allowed;
  host_options.more_metrics = serve_metrics(running_publisher, pools, run_progress);
  std::optional<host::HttpHost> http_host;
  int port = 0;
  try {
    http_host.emplace(host_options, with_run_progress(run_progress, with_sitemap(sitemap)));
    port = http_host->bind(options.host, options.port);
  } catch (const std::exception& e) {
    std::cerr << "orvopro: " << e.what() << "\n";
    return 1;
  }
  // Made once the port is known: without a host name of their own, its
  // pages name the site as a request to this port does.
  const std::string site_name =
      options.server_name.empty() ? options.host + ":" + std::to_string(port) : options.server_name;
  try {
    publisher.emplace(publisher::PublisherSetup{
        .database = paths.db,
        .site = {site_name, site::site_root_url(site_name, "/admin/news/NewsSave.asp"),
                 paths.site_root},
        // Its holds are its own also when it shares no regeneration work.
        .server_id = server_id.empty() ? store::random_token(12) : server_id,
        .settings = host_options.settings,
        .event_log = &log,
        .pools = &pools,
        .threads = options.publisher_threads});
  } catch (const std::exception& e) {
    std::cerr << "orvopro: the publisher cannot start: " << e.what() << "\n";
    return 1;
  }
  running_publisher = &*publisher;
  try {
    scheduler.emplace(
        SchedulerSetup{.database = paths.db,
                       .site_root = paths.site_root,
                       .server_name = site_name,
                       .owner = server_id.empty() ? store::random_token(12) : server_id,
                       .run = with_sitemap(sitemap),
                       .settings = host_options.settings,
                       .event_log = &log,
                       .pools = &pools,
                       .after_publish = [&publisher] { publisher->poke(); }});
  } catch (const std::exception& e) {
    std::cerr << "orvopro: the draft scheduler cannot start: " << e.what() << "\n";
    return 1;
  }
  host::HttpHost& http = *http_host;
  // The shared tables came with the schema step above.
  std::optional<regen::SliceHelper> helper;
  if (shared_work) {
    helper.emplace(regen::HelperSetup{paths.db, paths.site_root, host_options.settings.server_id,
                                      host_options.settings, &log, nullptr, &pools});
  }
  std::atomic<bool> serving{true};
  std::thread stopper([&] {
    const timespec tick{0, 200'000'000};
    while (serving) {
      if (sigtimedwait(&stop_signals, nullptr, &tick) > 0) {
        std::cerr << "orvopro: stopping\n";
        http.stop();
        return;
      }
    }
  });
  const std::string admin = options.admin_origin.empty()
                                ? "http://" + options.host + ":" + std::to_string(port)
                                : options.admin_origin;
  std::cerr << "orvopro: serving " << paths.site_root.string() << " at http://" << options.host
            << ":" << port << "/ (administration: " << admin << "/admin/)\n";
  http.run();
  // The server may also stop without a signal; the stopper then ends at its next tick.
  serving = false;
  stopper.join();
  return 0;
}

}  // namespace orvo::app
