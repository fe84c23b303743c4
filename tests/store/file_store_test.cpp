/*
 * Tests the file operations on real temporary folders, and the event log that appends to a file.
 * The rules at stake are that folders are made one level at a time, that a pattern deletes within
 * one folder only, that a page appears under its name only once its writer is closed, and that
 * bytes and lines come back unchanged.
 */
#include "store/file_store.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "store/event_log.h"
#include "support/site_fixture.h"

namespace orvo::store {
namespace {

namespace fs = std::filesystem;
using orvo::testing::read_file;
using orvo::testing::TempDir;
using orvo::testing::write_file;

TEST(FileStore, CreatesOneFolderLevelAtATime) {
  TempDir dir;
  const FileStore files;
  // The parent "a" does not exist yet and is not made on the way. Once it is there, the same call
  // succeeds.
  EXPECT_THROW(files.create_folder(dir.path() / "a" / "b"), Failure);
  files.create_folder(dir.path() / "a");
  files.create_folder(dir.path() / "a");  // already there
  files.create_folder(dir.path() / "a" / "b");
  EXPECT_TRUE(files.folder_exists(dir.path() / "a" / "b"));
  EXPECT_FALSE(files.file_exists(dir.path() / "a"));
}

TEST(FileStore, DeletesTheFilesOfOneFolderThatMatchAPattern) {
  TempDir dir;
  const FileStore files;
  for (const char* name :
       {"093005.htm", "093005-2.htm", "qx-093005-1.htm", "093006.htm", "Index.htm"})
    write_file(dir.path() / name, "x");
  // This inner file matches the pattern by name, but deletion does not go down into subfolders, so
  // the count stays at 3.
  write_file(dir.path() / "093005-sub" / "093005.htm", "kept");
  EXPECT_EQ(files.delete_files(dir.path(), "*093005*.*"), 3);
  EXPECT_TRUE(files.file_exists(dir.path() / "093006.htm"));
  EXPECT_TRUE(files.file_exists(dir.path() / "Index.htm"));
  EXPECT_TRUE(files.file_exists(dir.path() / "093005-sub" / "093005.htm"));
  EXPECT_EQ(files.delete_files(dir.path(), "Index.htm"), 1);
  // A pattern may not lead out of the folder it is applied to.
  EXPECT_THROW(files.delete_files(dir.path(), "../*"), Failure);
}

TEST(FileStore, MatchesPatterns) {
  // "093005" fails because the dot in "*.*" must really be there. For "abcabc.x" the star has to
  // try again after the first "abc", which is followed by "a" and not by the dot.
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"093005.htm", "*093005*.*", true},
      {"qx-093005-1.htm", "*093005*.*", true},
      {"093005", "*093005*.*", false},
      {"a.htm", "a.htm", true},
      {"a.htm", "A.htm", false},
      {"abcabc.x", "*abc.x", true},
      {"sports_3.htm", "sports_*.htm", true},
      {"sports_3.html", "sports_*.htm", false},
      {"", "*", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches_pattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileStore, APageReplacesTheOldOneOnlyWhenClosed) {
  TempDir dir;
  const FileStore files;
  const fs::path page = dir.path() / "page.htm";
  write_file(page, "old");
  {
    TextWriter w = files.create_text_file(page);
    w.write_line("<!--trailer-->");
    w.write("body");
    EXPECT_EQ(read_file(page), "old");
    // destroyed without close: the operation failed half-way
  }
  EXPECT_EQ(read_file(page), "old");
  TextWriter w = files.create_text_file(page);
  w.write_line("<!--trailer-->");
  w.write("body");
  w.close();
  // write_line ends its line with \r\n, while write adds nothing.
  EXPECT_EQ(read_file(page), "<!--trailer-->\r\nbody");
  // A single entry is left: the abandoned writer must not leave a partial file beside the page.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_THROW(files.write_text_file(dir.path() / "no" / "such.htm", "x"), Failure);
}

TEST(FileStore, ReadsLinesWithoutTheirBreaks) {
  TempDir dir;
  const FileStore files;
  // Mixes both kinds of line break and ends without one; the last line must still be returned.
  write_file(dir.path() / "conn.asp", "one\r\ntwo\nthree");
  TextReader r = files.open_text_file(dir.path() / "conn.asp");
  std::vector<std::string> lines;
  while (!r.at_end()) lines.push_back(r.read_line());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_THROW(files.open_text_file(dir.path() / "missing"), Failure);
}

TEST(FileStore, SavesBytes) {
  TempDir dir;
  // The length is given because the text holds a NUL; without it the string would stop after four
  // bytes and the test would miss the rest.
  const std::string bytes("\x89PNG\0\r\n", 7);
  FileStore().save_bytes(dir.path() / "a.png", bytes);
  EXPECT_EQ(read_file(dir.path() / "a.png"), bytes);
}

TEST(FileEventLog, AppendsOneLinePerEntry) {
  TempDir dir;
  FileEventLog log(dir.path() / "events.log", false);
  log.write_entry("OrvoPro5 first LINE #3 Routine : OrvoPronewssave.lang");
  log.write_entry("two\nlines");
  const std::string text = read_file(dir.path() / "events.log");
  // Two entries, two breaks: the one inside the second entry has become a space, so an entry
  // cannot spill onto a second line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_NE(text.find(" OrvoPro5 first LINE #3 Routine : OrvoPronewssave.lang\n"),
            std::string::npos);
  EXPECT_NE(text.find(" two lines\n"), std::string::npos);
}

}  // namespace
}  // namespace orvo::store
