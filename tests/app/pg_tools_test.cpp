// PostgreSQL's programs as backup and restore run them: found on PATH or
// named when missing, and the address's password handed over in PGPASSWORD,
// never on the command line.
#include "app/pg_tools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "app/backup.h"
#include "app/instance.h"
#include "support/site_fixture.h"
#include "support/test_database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

TEST(PgTools, ThePasswordComesOutOfTheAddress) {
  const struct {
    const char* address;
    const char* without;
    const char* password;
  } cases[] = {
      {"postgresql://u:p%40ss@h:5/db?options=-c", "postgresql://u@h:5/db?options=-c", "p@ss"},
      {"postgresql://u@h/db", "postgresql://u@h/db", ""},
      {"postgres://h/db", "postgres://h/db", ""},
      {"postgresql://u:@h/db", "postgresql://u@h/db", ""},
      {"postgresql://u:a:b@h/db", "postgresql://u@h/db", "a:b"},
  };
  for (const auto& c : cases) {
    const app::SplitAddress split = app::split_password(c.address);
    EXPECT_EQ(split.address, c.without) << c.address;
    EXPECT_EQ(split.password, c.password) << c.address;
  }
}

// PATH set to one folder for the test's life.
class PathOnly {
 public:
  explicit PathOnly(const fs::path& folder) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", folder.c_str(), 1);
  }
  ~PathOnly() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

class PgToolsServed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test_pg_server().empty()) GTEST_SKIP() << "no ORVO_TEST_PG";
    // The test server trusts loopback: the password is carried, not checked.
    place_.emplace(store::EngineKind::kPostgres, "");
    std::string address = place_->address();
    address.replace(address.find("postgres@"), 9, "postgres:open%20sesame@");
    app::create_instance(dir_.path() / "site",
                         {.admin_password = "pg tools password", .database = address});
    fs::create_directories(bin_);
  }

  TempDir dir_;
  std::optional<TestDatabase> place_;  // made once the test server is known
  const fs::path bin_ = dir_.path() / "bin";
};

TEST_F(PgToolsServed, AMissingPgDumpIsNamed) {
  PathOnly path(bin_);
  try {
    app::backup_instance(dir_.path() / "site", dir_.path() / "b.tar.gz");
    ADD_FAILURE() << "a backup without pg_dump";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("pg_dump was not found on PATH"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "b.tar.gz"));
}

TEST_F(PgToolsServed, ThePasswordGoesInTheEnvironmentOnly) {
  // A pg_dump that tells what it was given, then fails as the real one would.
  const fs::path seen = dir_.path() / "seen.txt";
  write_file(bin_ / "pg_dump", "#!/bin/sh\necho \"args: $*\" > '" + seen.string() +
                                   "'\necho \"env: $PGPASSWORD\" >> '" + seen.string() +
                                   "'\necho 'pg_dump: error: refused' >&2\nexit 1\n");
  fs::permissions(bin_ / "pg_dump", fs::perms::owner_all);
  PathOnly path(bin_);
  try {
    app::backup_instance(dir_.path() / "site", dir_.path() / "b.tar.gz");
    ADD_FAILURE() << "a backup with a failing pg_dump";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("pg_dump failed: pg_dump: error: refused"),
              std::string::npos)
        << e.what();
    EXPECT_EQ(std::string(e.what()).find("sesame"), std::string::npos) << e.what();
  }
  const std::string told = read_file(seen);
  const std::string args = told.substr(0, told.find('\n'));
  EXPECT_EQ(args.find("sesame"), std::string::npos) << args;
  EXPECT_NE(args.find("--dbname=postgresql://postgres@127.0.0.1"), std::string::npos) << args;
  EXPECT_NE(told.find("env: open sesame"), std::string::npos) << told;
  EXPECT_FALSE(fs::exists(dir_.path() / "b.tar.gz"));
}

}  // namespace
}  // namespace orvo::testing
