/*
 * Checks the naming of per-server event logs in both directions, from server id to file name and
 * back, and the listing of the logs that exist in a folder. The naming tests use a path as plain
 * text, while the listing test creates real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include "store/event_log.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

namespace fs = std::filesystem;

TEST(ServerEventLogs, EachServerHasAFileBesideTheCommonOne) {
  const fs::path common = "/srv/site/data/events.log";
  EXPECT_EQ(server_event_log(common, "a1B2_c-3"), "/srv/site/data/events-a1B2_c-3.log");
  // Nothing of an id leads out of the folder.
  EXPECT_EQ(server_event_log(common, "../x y"), "/srv/site/data/events-xy.log");
  EXPECT_EQ(event_log_server(common, "/srv/site/data/events-a1.log"), "a1");
  EXPECT_EQ(event_log_server(common, common), "");
  EXPECT_EQ(event_log_server(common, "/srv/site/data/events-a1.txt"), "");
}

TEST(ServerEventLogs, TheLogsAreTheCommonOneFirstThenTheServersByName) {
  testing::TempDir dir;
  const fs::path common = dir.path() / "events.log";
  EXPECT_EQ(event_log_files(common), std::vector<fs::path>{});
  // Only the first two names fit; "events-.log" has no id between dash and extension.
  for (const char* name : {"events-b.log", "events-a.log", "events.log.old", "events-.log",
                           "other-a.log", "events-x.txt"})
    testing::write_file(dir.path() / name, "");
  // A folder is left out even though its name fits the pattern.
  fs::create_directory(dir.path() / "events-folder.log");
  EXPECT_EQ(event_log_files(common),
            (std::vector<fs::path>{dir.path() / "events-a.log", dir.path() / "events-b.log"}));
  // The common log is listed only once it exists.
  testing::write_file(common, "");
  EXPECT_EQ(event_log_files(common).front(), common);
  EXPECT_EQ(event_log_files(common).size(), 3u);
}

}  // namespace
}  // namespace orvo::store
