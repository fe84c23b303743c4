// The demo site made by `init --demo`, served as `orvopro serve` serves it
// (console and public scripts) on 127.0.0.1 at a free port, with a clock
// the test sets, and a client that reads and posts like a reader's browser.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

#include "app/instance.h"
#include "base/clock.h"
#include "store/database.h"
#include "support/served_instance.h"

namespace orvo::testing {

class ReaderSite {
 public:
  static constexpr const char* kPassword = "admin password";

  // `trusted_proxies`: peers whose X-Forwarded-For names the reader;
  // `sitemap_writer`: the pace of a sitemap writer as `serve` has one (none:
  // each request writes the sitemap itself).
  explicit ReaderSite(std::vector<std::string> trusted_proxies = {},
                      std::optional<pages::SitemapPace> sitemap_writer = std::nullopt);

  const app::InstancePaths& paths() const { return served_.paths(); }
  std::string origin() const { return served_.origin(); }
  FixedClock& clock() { return clock_; }
  store::Database db() const { return served_.open_db(); }
  // Sitemaps the sitemap writer has written so far.
  size_t sitemap_writes() const { return served_.sitemap_writer()->writes(); }
  // Stops the host, then the sitemap writer.
  void stop() { served_.stop(); }

  httplib::Result get(const std::string& target, const httplib::Headers& extra = {}) const;
  // A form of one of the site's pages, posted as the browser posts it.
  httplib::Result post(const std::string& path, const httplib::Params& fields,
                       const httplib::Headers& extra = {}) const;
  // Logs in as the administrator, once; later requests carry the session.
  void log_in();
  // Logs in, then runs the administration page with these fields.
  httplib::Result run_engine(const httplib::Params& fields);

  // The first page of a demo article, below the site root ("news/20261201/091500.htm").
  static constexpr const char* kLibraryPage = "/news/20261201/091500.htm";

  // Adds an article row (its pages are not written) and returns its NewsID.
  long long add_article(const std::string& chain, const std::string& title,
                        const std::string& content, const std::string& date, bool approved,
                        const std::string& keywords = "");

 private:
  FixedClock clock_{LocalTime{2026, 12, 20, 10, 0, 0}};
  ServedInstance served_;
  std::string cookie_;
  int added_ = 0;
};

// The path and query of an address ("http://host:1/a?b" gives "/a?b").
std::string path_of(const std::string& address);

}  // namespace orvo::testing
