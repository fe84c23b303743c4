// Archives a restore must refuse: damaged, cut, with members the manifest
// does not name or lacks, or hostile (paths that climb out, links). Each is
// refused with the member's path, and neither the new instance's folder nor
// anything outside it is made.
#include <gtest/gtest.h>

#include <fstream>

#include "app/backup.h"
#include "app/backup_support.h"
#include "app/instance.h"
#include "app/restore.h"
#include "child_process.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with a working demo site and a sound backup of it. The
// tests derive their bad archives from that backup, so a refusal comes from the one change made
// and not from the site.
class RestoreRefusal : public ::testing::Test {
 protected:
  // The backup is taken from the site just made, so the two calls can't change places.
  void SetUp() override {
    app::create_instance(dir_.path() / "site",
                         {.admin_password = "refusal password", .demo = true});
    app::backup_instance(dir_.path() / "site", archive_);
  }

  // The restore of `bad` fails with a message holding `expected`, making nothing.
  void expect_refused(const fs::path& bad, const std::string& expected) {
    // This folder must not exist before the call, or the check below that nothing was made would
    // fail for the wrong reason.
    const fs::path into = dir_.path() / "restored";
    try {
      app::restore_instance(bad, into, {});
      // Records a failure without throwing, so a restore that wrongly succeeds still goes on to
      // the folder checks below.
      ADD_FAILURE() << "restored " << bad;
    } catch (const std::exception& e) {
      // An empty `expected` accepts whatever message comes, because find("") gives 0 and not npos.
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(into));
    // Where "../evil" and "public/../../evil" would land if they were followed from the `restored`
    // folder: one level up, in the test's own folder.
    EXPECT_FALSE(fs::exists(dir_.path() / "evil"));
    EXPECT_FALSE(fs::exists("/tmp/orvo-restore-evil"));
    // Only the instance, the good archive and the bad one: no work folder left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 3);
  }

  TempDir dir_;
  // Must stay declared after dir_: members are initialised in order of declaration, and this path
  // is built from dir_.
  const fs::path archive_ = dir_.path() / "good.tar.gz";
};

// One way to spoil the good archive. `change` sees its members and may alter one, or leave it out
// by clearing its path; `extra` holds members to add; `expected` is a part of the message the
// restore must give.
struct Change {
  const char* name;
  std::function<void(TarMember&)> change;
  std::vector<TarMember> extra;
  const char* expected;
};

TEST_F(RestoreRefusal, EachDamagedOrHostileArchiveIsRefusedNamingTheMember) {
  const std::vector<Change> cases = {
      {"a byte flipped in a page",
       [](TarMember& m) {
         // Flips one bit and keeps the length, so a comparison of sizes alone would not notice the
         // damage.
         if (m.path == "public/index.htm") m.data[m.data.size() / 2] ^= 0x20;
       },
       {},
       "public/index.htm: damaged"},
      {"a byte flipped in the database",
       [](TarMember& m) {
         // Needs a database file of more than 5000 bytes, which the demo site has to provide.
         if (m.path == "data/news.db") m.data[5000] ^= 1;
       },
       {},
       "data/news.db: damaged"},
      {"a member left out",
       [](TarMember& m) {
         if (m.path == "public/admin/Images/site.css") m.path.clear();
       },
       {},
       "public/admin/Images/site.css: named by the manifest, missing"},
      {"an empty folder left out",
       [](TarMember& m) {
         // Matches by prefix, so the folder's own entry goes however it ends, together with
         // anything stored below it.
         if (m.path.starts_with("public/UploadFiles/remote")) m.path.clear();
       },
       {},
       "public/UploadFiles/remote/: named by the manifest, missing"},
      {"a member the manifest does not name",
       [](TarMember&) {},
       {{"public/extra.htm", "<p>slipped in</p>"}},
       "public/extra.htm: in the archive but not in its manifest"},
      {"the manifest left out",
       [](TarMember& m) {
         if (m.path == "manifest.txt") m.path.clear();
       },
       {},
       "holds no manifest.txt"},
      {"a path that climbs out",
       [](TarMember&) {},
       {{"public/../../evil", "x"}},
       "public/../../evil is not a plain relative path"},
      {"a path that starts above", [](TarMember&) {}, {{"../evil", "x"}}, "../evil is not below"},
      {"an absolute path",
       [](TarMember&) {},
       {{"/tmp/orvo-restore-evil", "x"}},
       "/tmp/orvo-restore-evil is not below"},
      {"a link pointing away",
       [](TarMember&) {},
       {{"public/away", "", false, "/etc"}},
       "public/away is a link"},
      {"a member twice",
       [](TarMember&) {},
       {{"public/index.htm", "<p>again</p>"}},
       "public/index.htm twice"},
  };
  for (const Change& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path bad = dir_.path() / "bad.tar.gz";
    // Starts from the good archive each time, so the damage of one case never carries over into
    // the next.
    rewrite_archive(archive_, bad, c.change, c.extra);
    expect_refused(bad, c.expected);
    fs::remove(bad);
  }
}

TEST_F(RestoreRefusal, AnArchiveCutShortOrWithAByteFlippedInItsCompressedFormIsRefused) {
  std::ifstream in(archive_, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path bad = dir_.path() / "bad.tar.gz";
  // Both damages hit the compressed bytes and not a member: one keeps the first half of the file,
  // the other flips a single bit a third of the way in.
  for (const auto& [name, damaged] : std::vector<std::pair<std::string, std::string>>{
           {"cut", bytes.substr(0, bytes.size() / 2)}, {"flipped", [&] {
                                                          std::string b = bytes;
                                                          b[b.size() / 3] ^= 0x10;
                                                          return b;
                                                        }()}}) {
    SCOPED_TRACE(name);
    write_file(bad, damaged);
    // No member can be expected by name here, since where the reading breaks depends on the
    // compressed bytes. Any exception will do, as long as nothing is made.
    expect_refused(bad, "");
    fs::remove(bad);
  }
}

TEST_F(RestoreRefusal, AFolderThatHoldsSomethingIsNotRestoredInto) {
  const fs::path into = dir_.path() / "restored";
  write_file(into / "keep.txt", "mine");
  // The refusal must come before anything is written or cleared, which the unchanged keep.txt
  // shows.
  EXPECT_THROW(app::restore_instance(archive_, into, {}), std::runtime_error);
  EXPECT_EQ(read_file(into / "keep.txt"), "mine");
  // An empty one is taken.
  fs::remove(into / "keep.txt");
  // Same archive and same folder as the refused call; only keep.txt is gone, so its presence alone
  // was the reason.
  app::restore_instance(archive_, into, {});
  EXPECT_TRUE(fs::exists(into / "public" / "index.htm"));
}

TEST_F(RestoreRefusal, ASqliteBackupTakesNoDatabaseAddress) {
  // The third argument carries a database address here, while the archive brings its data as the
  // file data/news.db. The two don't go together, and no folder may be left behind.
  EXPECT_THROW(app::restore_instance(archive_, dir_.path() / "restored",
                                     {"postgresql://nobody@127.0.0.1:1/none"}),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_.path() / "restored"));
}

// The program itself: the refused member on stderr, status 1, and a sound
// archive of the same site restored by it.
TEST_F(RestoreRefusal, TheProgramNamesTheDamagedMemberAndFails) {
  const fs::path bad = dir_.path() / "bad.tar.gz";
  // Makes the page one byte longer, where the table of cases above changes a byte and keeps the
  // length.
  rewrite_archive(archive_, bad, [](TarMember& m) {
    if (m.path == "public/index.htm") m.data += " ";
  });
  const fs::path said = dir_.path() / "said.txt";
  // Runs the built program as a child process whose output goes to said.txt, so both the exit
  // status and the words a user would see can be checked.
  bench::Child refused({ORVOPRO_PROGRAM, "restore", bad.string(), (dir_.path() / "r").string()},
                       said);
  EXPECT_EQ(refused.wait(), 1);
  EXPECT_NE(read_file(said).find("public/index.htm: damaged"), std::string::npos)
      << read_file(said);
  EXPECT_FALSE(fs::exists(dir_.path() / "r"));

  // Restores into the same folder "r" as the refused run, which works only because that run left
  // nothing there.
  bench::Child restored(
      {ORVOPRO_PROGRAM, "restore", archive_.string(), (dir_.path() / "r").string()}, said);
  EXPECT_EQ(restored.wait(), 0) << read_file(said);
  // Compares the whole page with the one in the source site, so a file that merely exists is not
  // enough.
  EXPECT_EQ(read_file(dir_.path() / "r" / "public" / "index.htm"),
            read_file(dir_.path() / "site" / "public" / "index.htm"));
}

}  // namespace
}  // namespace orvo::testing
