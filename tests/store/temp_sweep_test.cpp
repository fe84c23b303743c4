// The start-up sweep of temporary files in a folder that other servers
// write into at the same time: only a gone writer's files, or old ones, go.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/file_store.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvo::testing::TempDir;
using orvo::testing::write_file;

// A process id that was this machine's a moment ago and is no longer.
pid_t gone_process() {
  // _exit ends the child at once, without running the exit handlers or flushing the stream buffers
  // it inherited from the test program.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The parent has already waited for the child. Until then an ended child stays in the process
  // table and its id would still count as taken.
  return child;
}

// For "a.htm" this gives ".a.htm", the marker, then the writer's tag. The leading dot belongs to
// the form: "h.htm.tmp9" below has none and must stay, however old.
std::string temp_name(const std::string& target, const std::string& writer) {
  return "." + target + std::string(kTempMarker) + writer;
}

// The rows cross a file's writer with its age. A young file goes only when its writer is an ended
// process of this machine; an old one goes whoever wrote it, provided its name has the temporary
// form. The parent's id serves as a live process other than the test's own.
TEST(TempSweep, RemovesOnlyWhatAGoneWriterLeftOrWhatIsOld) {
  TempDir dir;
  const std::string other_machine = "0123456789abcdef-" + std::to_string(::getpid()) + "-";
  const struct {
    const char* what;
    std::string name;
    bool old;
    bool removed;
  } cases[] = {
      {"a stopped server's of this machine",
       temp_name("a.htm", temp_writer_tag(gone_process()) + "1f"), false, true},
      {"a live server's of this machine", temp_name("b.htm", temp_writer_tag(::getppid()) + "2"),
       false, false},
      {"another machine's", temp_name("c.htm", other_machine + "3"), false, false},
      {"an older version's", temp_name("d.htm", "12345"), false, false},
      {"a live server's, old", temp_name("e.htm", temp_writer_tag(::getppid()) + "4"), true, true},
      {"another machine's, old", temp_name("f.htm", other_machine + "5"), true, true},
      {"an older version's, old", temp_name("g.htm", "678"), true, true},
      {"a hidden file that is no temporary file, old", ".instance-id", true, false},
      {"a page named like one, old", "h.htm.tmp9", true, false},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.path() / "wire" / c.name;
    write_file(file, "page");
    // The time is set back after the write, because writing sets it to now.
    if (c.old) fs::last_write_time(file, fs::file_time_type::clock::now() - 2h);
  }
  // Each true adds one: here the gone writer's file and the three old temporary files, so 4 of the
  // nine.
  int expected = 0;
  for (const auto& c : cases) expected += c.removed;
  // The files lie in "wire" but the sweep is given the folder above, so it has to go down into
  // subfolders.
  EXPECT_EQ(remove_temp_files(dir.path()), expected);
  // The total alone could be right with the wrong files gone, so each file is looked up too.
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(dir.path() / "wire" / c.name), !c.removed) << c.what;
}

TEST(TempSweep, LeavesAWriteOfThisProcessUnderWayToFinish) {
  TempDir dir;
  const FileStore files;
  PendingFile pending = files.prepare_text_file(dir.path() / "page.htm", "new page");
  // One entry before the sweep proves there is a file it could have taken; without that, a result
  // of 0 would show nothing.
  const auto before = std::distance(fs::directory_iterator(dir.path()), {});
  EXPECT_EQ(before, 1);
  EXPECT_EQ(remove_temp_files(dir.path()), 0);
  // The commit comes after the sweep, so the prepared text must have survived it to end up in the
  // page.
  pending.commit();
  EXPECT_EQ(orvo::testing::read_file(dir.path() / "page.htm"), "new page");
}

TEST(TempSweep, NamesItsTemporaryFilesAfterTheirWriter) {
  TempDir dir;
  const FileStore files;
  PendingFile pending = files.prepare_text_file(dir.path() / "page.htm", "new page");
  // The pending write is the folder's only entry, so the first one found is the temporary file.
  const std::string name = fs::directory_iterator(dir.path())->path().filename().string();
  EXPECT_TRUE(
      name.starts_with(".page.htm" + std::string(kTempMarker) + temp_writer_tag(::getpid())))
      << name;
  // Past the age given, even a live writer's file is a leftover.
  EXPECT_EQ(remove_temp_files(dir.path(), 0s), 1);
}

}  // namespace
}  // namespace orvo::store
