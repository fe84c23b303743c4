// One instance for tests of several `orvopro serve` processes: made by init
// in a temporary folder on a database of the test's own, with the test's own
// connection `db` to it, category 5 ("wire") and its articles put in by SQL,
// and the console requests those tests send (log-in, ADD, regeneration).
// A fixture inherits it beside its gtest base and calls make_instance in
// SetUp, once it knows it runs.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/instance.h"
#include "e2e/server_process.h"
#include "store/database.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {

inline constexpr const char* kPassword = "correct horse";

class SharedInstance {
 public:
  // A name for the servers' database connections that no other test's
  // process uses, so that the test finds them in the server's activity.
  static std::string own_application_name(const std::string& prefix);

  // Makes the instance on a fresh database of `engine`; `address_tail`
  // ("&name=value") goes into the address its servers connect by, not into
  // the one of `db`.
  void make_instance(store::EngineKind engine, const std::string& address_tail = "");

  // A category at the top with the one-line article template.
  void add_category(int id, const std::string& path, const std::string& name, int page_size);
  // `n` published articles of category 5, "Story <i>" in 20050301.
  void add_articles(int n, std::string (*file_name)(int) = article_file);
  static std::string article_file(int i) { return "f" + std::to_string(i); }
  // Where article `i` of category 5 is written under `site_root`.
  static std::filesystem::path page(const std::filesystem::path& site_root, int i);
  std::filesystem::path page(int i) const { return page(paths.site_root, i); }

  // The serve options of servers sharing their state: PostgreSQL shares it
  // without the flag, and its servers go without it.
  std::vector<std::string> shared(std::vector<std::string> more = {}) const;
  long long count(const std::string& sql) { return db->query(sql).field(0).integer(); }

  static std::string log_in_admin(const ServerProcess& server);
  // A form sent to the console's article page.
  static httplib::Result post(const ServerProcess& server, const std::string& cookie,
                              const httplib::Params& fields);
  // An ADD of `title` to category 5; `extra` adds fields or stands for some.
  static httplib::Result add(const ServerProcess& server, const std::string& cookie,
                             const std::string& title, httplib::Params extra = {});
  // Category 5's regeneration of `types`; the page it answers.
  static std::string regenerate(const ServerProcess& server, const std::string& cookie,
                                const std::string& types = "1");

  TempDir dir;
  std::optional<TestDatabase> place;
  app::InstancePaths paths{dir.path() / "site"};
  std::optional<store::Database> db;
};

}  // namespace orvo::testing
