// The remembered names of a folder: read once, read again when the folder
// changes, and complete even when an entry is made within the clock step
// of the reading.
#include "host/folder_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::FolderNames;
using Nanos = FolderNames::Nanos;

Nanos mtime_of(const fs::path& folder) {
  struct stat st;
  EXPECT_EQ(::stat(folder.c_str(), &st), 0);
  return std::chrono::seconds(st.st_mtim.tv_sec) + Nanos(st.st_mtim.tv_nsec);
}

// What a coarse clock does to a folder changed twice within one step.
void set_mtime(const fs::path& folder, Nanos t) {
  const timespec times[2] = {{0, UTIME_OMIT},
                             {static_cast<time_t>(t.count() / 1'000'000'000),
                              static_cast<long>(t.count() % 1'000'000'000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

struct Folder {
  Folder() : path(dir.path() / "news") { fs::create_directory(path); }
  TempDir dir;
  fs::path path;
  Nanos now{0};
  FolderNames names{[this] { return now; }};
  std::string find(const std::string& name) {
    const auto hit = names.find(path, name);
    return hit ? hit->filename().string() : "-";
  }
};

TEST(FolderNames, ASettledFolderIsReadOnceAndAgainWhenItChanges) {
  Folder f;
  write_file(f.path / "Index.htm", "i");
  write_file(f.path / "Other.htm", "o");
  set_mtime(f.path, 1000s);
  f.now = 2000s;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(f.find("index.htm"), "Index.htm");
    EXPECT_EQ(f.find("OTHER.HTM"), "Other.htm");
    EXPECT_EQ(f.find("missing.htm"), "-");
  }
  EXPECT_EQ(f.names.reads(), 1u);

  write_file(f.path / "New.htm", "n");
  set_mtime(f.path, 3000s);
  f.now = 4000s;
  EXPECT_EQ(f.find("new.htm"), "New.htm");
  fs::remove(f.path / "Index.htm");
  set_mtime(f.path, 3500s);
  EXPECT_EQ(f.find("index.htm"), "-");
  EXPECT_EQ(f.names.reads(), 3u);
}

TEST(FolderNames, AnEntryMadeInTheSameClockStepAsTheReadingIsFound) {
  Folder f;
  write_file(f.path / "Index.htm", "i");
  const Nanos changed = mtime_of(f.path);
  f.now = changed;  // read in the very step of the folder's last change
  EXPECT_EQ(f.find("index.htm"), "Index.htm");

  // The folder's time does not move: the step has not ended yet.
  write_file(f.path / "Late.htm", "l");
  set_mtime(f.path, changed);
  EXPECT_EQ(f.find("late.htm"), "Late.htm");
  EXPECT_EQ(f.names.reads(), 2u);
}

TEST(FolderNames, NamesReadTooSoonAreReadOnceMoreAfterTheSettleTime) {
  Folder f;
  write_file(f.path / "index.htm", "i");
  const Nanos changed = mtime_of(f.path);
  f.now = changed + 1ms;
  EXPECT_EQ(f.find("INDEX.HTM"), "index.htm");
  // A spelling that sorts first, made unseen in the same step.
  write_file(f.path / "INDEX.htm", "I");
  set_mtime(f.path, changed);
  f.now = changed + FolderNames::kSettleTime + 1ms;
  EXPECT_EQ(f.find("Index.htm"), "INDEX.htm");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.find("x.htm"), "-");
  EXPECT_EQ(f.names.reads(), 2u);
}

TEST(FolderNames, ThreadsThatNeedAFolderAtOnceShareOneRead) {
  Folder f;
  for (int i = 0; i < 2000; ++i) write_file(f.path / ("Page_" + std::to_string(i) + ".htm"), "p");
  set_mtime(f.path, 1000s);
  f.now = 2000s;
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) found += f.names.find(f.path, "page_7.htm") ? 1 : 0;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(found, 16 * 20);
  EXPECT_EQ(f.names.reads(), 1u);
}

TEST(FolderNames, SeveralSpellingsGiveTheLeastAndAMissingFolderGivesNone) {
  Folder f;
  for (const char* name : {"index.htm", "Index.htm", "INDEX.HTM", "indey.htm", "indez.htm"})
    write_file(f.path / name, name);
  EXPECT_EQ(f.find("iNdEx.HtM"), "INDEX.HTM");
  EXPECT_EQ(f.find("INDEY.HTM"), "indey.htm");
  EXPECT_EQ(f.find("index"), "-");
  EXPECT_FALSE(f.names.find(f.dir.path() / "gone", "index.htm"));
  EXPECT_FALSE(f.names.find(f.path / "index.htm", "index.htm"));
}

}  // namespace
}  // namespace orvo::testing
