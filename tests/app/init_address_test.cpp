// `init --address`: the address under which browsers reach the site.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/demo_fixture.h"
#include "store/database.h"

namespace orvo::app {
namespace {

namespace fs = std::filesystem;
using orvo::testing::DemoInstance;
using orvo::testing::read_file;
using orvo::testing::TempDir;

// The address differs from the default localhost:8080 in both host and port, so a page that missed
// the setting shows up by the word "localhost".
TEST(InitAddress, TheSettingsAndTheDemoPagesCarryIt) {
  const DemoInstance demo("127.0.0.1:9123");
  EXPECT_EQ(
      store::Database::open(demo.db_file()).query("SELECT YourDomain FROM Config").field(0).text(),
      "127.0.0.1:9123");
  const auto pages = demo.pages();
  // Without this floor the loop below would pass on an empty list of pages.
  ASSERT_GT(pages.size(), 30u);
  for (const fs::path& file : pages)
    EXPECT_EQ(read_file(file).find("localhost"), std::string::npos) << file;
  EXPECT_NE(demo.page("index.htm")
                .find("href=\"http://127.0.0.1:9123/sports/football/20261214/163000.htm\""),
            std::string::npos);
  EXPECT_NE(demo.page("news/20261201/091500.htm").find("<a href='http://127.0.0.1:9123'>Home</a>"),
            std::string::npos);
}

// The options name no address, so the value read back is the default of InitOptions.
TEST(InitAddress, WithoutOneTheSiteIsLocalhostOnPort8080) {
  TempDir dir;
  create_instance(dir.path(), {.admin_password = "admin password"});
  EXPECT_EQ(store::Database::open(dir.path() / "data" / "news.db")
                .query("SELECT YourDomain FROM Config")
                .field(0)
                .text(),
            "localhost:8080");
}

// The refused values cover an empty address, a path, a space, a port that is no number, markup, a
// scheme and a six-digit port.
TEST(InitAddress, AnythingButAHostAndAPortIsRefusedBeforeAnythingIsMade) {
  for (const char* address : {"", "news.example/admin", "a b:80", "host:port", "x'><script>",
                              "http://news.example", "host:123456"}) {
    TempDir dir;
    EXPECT_THROW(
        create_instance(dir.path(), {.admin_password = "admin password", .address = address}),
        std::runtime_error)
        << address;
    // The data folder would hold the database, so its absence shows that the address was checked
    // first.
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << address;
  }
  // The port may be left out, and an IPv6 host stands in brackets.
  for (const char* address : {"localhost", "news.example.org:80", "[::1]:8080", "10.0.0.7:9000"}) {
    // A new folder for each address, since init refuses one that already holds an instance.
    TempDir dir;
    EXPECT_NO_THROW(
        create_instance(dir.path(), {.admin_password = "admin password", .address = address}))
        << address;
  }
}

}  // namespace
}  // namespace orvo::app
