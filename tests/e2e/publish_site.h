// A site for the tests of the background publisher against the full
// regeneration: the demo instance (categories News 1, Sports 2 and its
// sub-category Football 2,3, the topic "winter", templates with lists of
// every kind) on the suite's engine, with a fourth category Culture 4, a
// site index of more lists, `articles` articles in all and reviews of some,
// put in by SQL. Its servers are real `orvopro serve` processes with their
// publisher, named "news.example", and its client sends every request to
// that name, as browsers reaching the site by it do.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/instance.h"
#include "e2e/server_process.h"
#include "e2e/site_snapshot.h"
#include "store/database.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

inline constexpr const char* kSiteName = "news.example";

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Requests to one server as a browser reaching it at `host` sends them
// ("": at 127.0.0.1 and the server's port), with the administrator's
// session once logged in.
class SiteClient {
 public:
  explicit SiteClient(int port, std::string host = kSiteName)
      : port_(port), host_(std::move(host)) {}

  // The Host header of the requests: the name their pages give the site.
  std::string host_name() const;
  void log_in();
  httplib::Result get(const std::string& target) const;
  httplib::Result post(const std::string& path, const FormFields& fields,
                       const httplib::Headers& extra = {}) const;

 private:
  httplib::Client client() const;
  httplib::Headers headers() const;

  int port_;
  std::string host_;
  std::string cookie_;
};

class PublishSite {
 public:
  explicit PublishSite(int articles);

  // `orvopro serve` of the instance, named kSiteName (unless not `named`),
  // taking the readers' addresses from 127.0.0.1's X-Forwarded-For; stopped
  // when it goes.
  std::unique_ptr<ServerProcess> serve(const std::string& name, bool named = true) const;

  // Every page a full regeneration writes: the regeneration form's run of
  // every category with every kind of page, then each topic's page as a
  // change of its articles writes it (the console's rewrite of topics
  // writes a trailer line and numbers the topics it lists by position,
  // which no change does), naming the site as `client`'s requests do. ""
  // when it all went well, else what failed.
  std::string regenerate(const SiteClient& client);

  // Waits until the publish queue is empty and stays so for 200 ms; ""
  // then, else after `bound` the queue's content.
  std::string drained(std::chrono::seconds bound);

  // Puts the key of every page of the site on the publish queue, as a
  // change that every page shows would; how many. Joins the transaction open.
  long long enqueue_every_page();

  // The lines of the event logs that the publisher wrote.
  std::string publisher_log() const;

  // The extra sub-pages among `differences` that lie beyond their
  // category's last sub-page, one line each: pages that a delete or move
  // emptied, which no regeneration writes and no page key writes again.
  std::string sub_pages_beyond_the_last(const std::vector<SiteDifference>& differences);

  // The folders of the topic pages, below the site root.
  std::vector<std::string> topic_folders();
  // NewsID -> PageNo of every article.
  std::map<long long, long long> page_numbers();

  store::Database& db() { return *db_; }
  const app::InstancePaths& paths() const { return paths_; }

 private:
  void grow(int articles);

  TempDir dir_;
  std::optional<TestDatabase> place_;
  app::InstancePaths paths_{dir_.path() / "site"};
  std::optional<store::Database> db_;
};

// What differs between two page-number maps, as a short text; "" when none.
std::string renumbered(const std::map<long long, long long>& before,
                       const std::map<long long, long long>& after);

}  // namespace orvo::testing
