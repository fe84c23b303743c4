// Servers sharing one database must share its site folder too: a server that
// starts leaves the others' writes under way alone, and one whose folder is
// not the shared one (a stale copy, an empty mount) refuses to serve or help.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "e2e/shared_instance.h"
#include "store/instance_identity.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kOtherIdentity = "00000000000000000000000000000000";

class TwoServersFolderTest : public ::testing::Test, protected SharedInstance {
 protected:
  TwoServersFolderTest() {
    make_instance(suite_engine());
    add_category(5, "wire", "Wire", 20);
  }

  // Another server's folder naming this database: a copy of the instance's
  // site folder, or one with nothing but the connection include (an empty
  // mount). The database file is not copied: a copy's closing would drop
  // this process's locks on it.
  fs::path other_folder(const std::string& name, bool copy) const {
    const fs::path root = dir.path() / name;
    fs::create_directories(root / "data");
    if (copy) fs::copy(paths.site_root, root / "public", fs::copy_options::recursive);
    write_file(root / "public/admin/conn.asp",
               "<%\r\nDim QXData\r\nQXData=\"" + paths.db + "\"\r\n%>\r\n");
    return root;
  }

  static void expect_finished(const std::string& page) {
    EXPECT_NE(page.find("showpro.style.display = 'none'"), std::string::npos) << page;
    EXPECT_EQ(page.find(" Error "), std::string::npos) << page;
    EXPECT_EQ(page.find("cannot write"), std::string::npos) << page;
  }
};

TEST_F(TwoServersFolderTest, ServersStartedDuringARegenerationLoseNoneOfItsPages) {
  constexpr int kArticles = 2000;
  add_articles(kArticles);
  ServerProcess writer(paths.root, shared({"--jobs", "2"}), "writer");
  const std::string cookie = log_in_admin(writer);
  auto run = std::async(std::launch::async, [&] { return regenerate(writer, cookie); });
  // Each start sweeps the folder while the writer's temporary files come and go.
  while (!fs::exists(page(0)) && run.wait_for(0s) != std::future_status::ready)
    std::this_thread::sleep_for(1ms);
  int starts = 0;
  while (run.wait_for(0s) != std::future_status::ready) {
    ServerProcess late(paths.root, shared({"--no-shared-work"}), "late" + std::to_string(starts));
    ++starts;
    late.stop(10s);
  }
  EXPECT_GT(starts, 0) << "the run was over before a server started";
  expect_finished(run.get());
  for (int i = 0; i < kArticles; ++i) EXPECT_TRUE(fs::exists(page(i))) << i;
}

TEST_F(TwoServersFolderTest, AServerOnAnotherFolderThanTheSharedOneRefusesToStart) {
  const struct {
    const char* name;
    bool copy;
    std::optional<std::string> identity;
    const char* says;
  } cases[] = {
      {"copy-of-another", true, kOtherIdentity, "is the site folder of instance "},
      {"copy-without-identity", true, std::nullopt, "holds no instance identity"},
      {"empty", false, std::nullopt, "holds no instance identity"},
  };
  ServerProcess one(paths.root, shared({}), "one");
  for (const auto& c : cases) {
    const fs::path root = other_folder(c.name, c.copy);
    const fs::path site_root = root / "public";
    fs::remove(store::identity_file(site_root));
    if (c.identity) write_file(store::identity_file(site_root), *c.identity);
    EXPECT_THROW(ServerProcess(root, shared({}), "refused"), std::runtime_error) << c.name;
    const std::string log = read_file(root / "refused.log");
    EXPECT_NE(log.find("refusing to serve: " + site_root.string()), std::string::npos) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    // It wrote nothing of its own into the folder, nor offered to help.
    EXPECT_EQ(store::folder_identity(site_root), c.identity) << c.name;
    EXPECT_EQ(count("SELECT count(*) FROM RegenServer"), 1) << c.name;
  }
}

TEST_F(TwoServersFolderTest, AHelperWhoseFolderStopsBeingTheSharedOneTakesNoSlice) {
  constexpr int kArticles = 400;
  add_articles(kArticles);
  const fs::path copy = other_folder("copy", true);
  fs::remove_all(copy / "public/wire");
  ServerProcess starter(paths.root, shared({"--jobs", "1"}), "starter");
  ServerProcess helper(copy, shared({"--jobs", "2"}), "helper");
  while (count("SELECT count(*) FROM RegenServer") < 2) std::this_thread::sleep_for(10ms);
  // The shared folder goes from under the helper: another instance's takes its place.
  write_file(store::identity_file(copy / "public"), kOtherIdentity);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (count("SELECT count(*) FROM RegenServer") > 1) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the helper still offers help";
    std::this_thread::sleep_for(10ms);
  }
  for (int i = 0; i < kArticles; ++i) fs::remove(page(i));
  expect_finished(regenerate(starter, log_in_admin(starter)));
  for (int i = 0; i < kArticles; ++i) {
    EXPECT_TRUE(fs::exists(page(i))) << i;
    EXPECT_FALSE(fs::exists(page(copy / "public", i))) << i;
  }
  // A server of shared work writes its own log, events-<server>.log.
  std::string events;
  for (const auto& entry : fs::directory_iterator(copy / "data"))
    if (entry.path().filename().string().starts_with("events")) events += read_file(entry.path());
  EXPECT_NE(events.find("taking no slice"), std::string::npos);
  EXPECT_EQ(count("SELECT count(*) FROM RegenServer"), 1);
}

}  // namespace
}  // namespace orvo::testing
