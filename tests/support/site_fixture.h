// A site instance in a temporary folder, laid out as `orvopro init` makes it,
// with a real SQLite database, and the in-memory host objects to run requests
// of the administration page against it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/clock.h"
#include "engine/component.h"
#include "front/context.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "store/database.h"
#include "store/event_log.h"
#include "support/test_database.h"

namespace orvo::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& file, const std::string& text);
std::string read_file(const std::filesystem::path& file);

// The language file of the tests: a handful of keys with short texts.
extern const char* const kTestLanguageXml;

// The host objects of one request, and what it wrote.
struct RequestRun {
  RequestRun(const std::filesystem::path& page_folder, const std::filesystem::path& site_root,
             host::FieldList query, host::FieldList form,
             std::map<std::string, std::string> session, const Clock& clock);

  front::ObjectContext objects();

  host::FieldRequest request;
  host::LocalServer server;
  host::MemoryResponse response;
  host::MemorySession session;
  store::MemoryEventLog log;
  const Clock& clock;
};

class SiteFixture {
 public:
  SiteFixture();

  std::filesystem::path root() const { return dir_.path() / "public"; }
  std::filesystem::path page_folder() const { return root() / "admin" / "news"; }
  // The database's address (on the suite's engine).
  std::string db_file() const { return place_.address(); }
  store::Database& db() { return db_; }
  FixedClock& clock() { return clock_; }

  // Adds a user and returns the session that logs in as that user.
  std::map<std::string, std::string> add_user(const std::string& name, const std::string& purview,
                                              const std::string& system_set);

  // A request with the given fields and session; call `run` or use its objects.
  std::unique_ptr<RequestRun> request(host::FieldList query, host::FieldList form = {},
                                      std::map<std::string, std::string> session = {});

  // Runs one whole request of the administration page.
  std::unique_ptr<RequestRun> run(host::FieldList query, host::FieldList form = {},
                                  std::map<std::string, std::string> session = {});

 private:
  TempDir dir_;
  TestDatabase place_;
  store::Database db_;
  FixedClock clock_{LocalTime{2005, 3, 1, 9, 30, 5}};
};

// The page head the tests' language file gives, for language "en", up to
// the opening of `<main>` and its heading; and what ends every page once its
// head is out. A built-in language file titles the page otherwise.
std::string expected_head(const std::string& charset = "utf-8", const std::string& language = "en",
                          const std::string& title = "Outcome",
                          const std::string& heading = "Outcome");
// The head with the texts of an instance's own language files ("en", "zh-CN").
std::string expected_instance_head(const std::string& language = "en");
std::string expected_end();

}  // namespace orvo::testing
