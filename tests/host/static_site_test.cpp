// The site's static files: what a URL names, what is never served, and
// contents read once and read again when the file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/static_files.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The files of the tests are all just written: a clock an hour ahead lets
// the site trust their times, as it would later in a real site.
host::FolderNames::Nanos an_hour_ahead() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch()) +
         1h;
}

struct Site {
  Site() : root(dir.path() / "public"), data(dir.path() / "data") {
    fs::create_directories(root / "news" / "20240102");
    fs::create_directories(root / "admin");
    fs::create_directories(data);
    write_file(root / "index.htm", "front");
    write_file(root / "news" / "Index.htm", "news index");
    write_file(root / "news" / "20240102" / "a1.htm", "article one");
    write_file(root / "admin" / "conn.asp", "QXData=\"../../data/news.db\"");
    write_file(root / ".secret", "hidden");
    write_file(data / "news.db", "SQLite format 3");
  }
  std::string get(std::string_view url) {
    const auto file = site.open(url);
    if (!file) return "-";
    return file->contents ? file->contents->bytes : "(handle)";
  }
  TempDir dir;
  fs::path root, data;
  host::StaticSite site{root, 1 << 20, an_hour_ahead};
};

TEST(StaticSite, NamesMatchExactlyOrElseWithoutRegardToCase) {
  Site s;
  EXPECT_EQ(s.get("/"), "front");
  EXPECT_EQ(s.get("/news"), "news index");
  EXPECT_EQ(s.get("/news/"), "news index");
  EXPECT_EQ(s.get("/news/index.htm"), "news index");
  EXPECT_EQ(s.get("/NEWS/INDEX.HTM"), "news index");
  EXPECT_EQ(s.get("//news//20240102/A1.htm"), "article one");
  EXPECT_EQ(s.get("/news/20240102/a2.htm"), "-");
  EXPECT_EQ(s.get("/news/20240102/a1.htm/x"), "-");
}

TEST(StaticSite, SourcesHiddenNamesAndWhatLiesOutsideTheRootAreNeverServed) {
  Site s;
  fs::create_directory_symlink(s.data, s.root / "linked");
  fs::create_symlink(s.data / "news.db", s.root / "db.htm");
  // Links are never followed, also those that stay inside the root: a
  // link is checked once, what it leads to may change at any time.
  fs::create_directory_symlink(s.root / "news", s.root / "alias");
  fs::create_symlink(s.root / "index.htm", s.root / "front.htm");
  fs::create_symlink("Index.htm", s.root / "news" / "index.html");
  ASSERT_EQ(::mkfifo((s.root / "pipe.htm").c_str(), 0644), 0);
  for (const char* url :
       {"/admin/conn.asp", "/admin/CONN.ASP", "/ADMIN/Conn.Asp", "/.secret", "/../data/news.db",
        "/news/../../data/news.db", "/news/./Index.htm", "/linked/news.db", "/db.htm",
        "/data/news.db", "/news\\Index.htm", "news/Index.htm", "", "/alias/20240102/a1.htm",
        "/ALIAS/20240102/a1.htm", "/alias", "/front.htm", "/news/index.html", "/pipe.htm"})
    EXPECT_EQ(s.get(url), "-") << url;
  EXPECT_EQ(s.get(std::string_view("/index.htm\0x", 12)), "-");
}

TEST(StaticSite, PrivateFoldersAndFilesAreNeverServedWhateverNameLeadsToThem) {
  Site s;
  // The database reached by a hard link, and a data folder that lies below
  // the root, as a connection include may place it.
  ASSERT_EQ(::link((s.data / "news.db").c_str(), (s.root / "copy.htm").c_str()), 0);
  write_file(s.root / "Store" / "news.db", "SQLite format 3");
  write_file(s.root / "Store" / "notes.htm", "notes");
  write_file(s.root / "news.db", "SQLite format 3");
  host::StaticSite site(
      s.root, 1 << 20, an_hour_ahead,
      {.folders = {s.data, s.root / "Store"}, .files = {s.data / "news.db", s.root / "news.db"}});
  for (const char* url : {"/copy.htm", "/store/notes.htm", "/Store/notes.htm", "/STORE/news.db",
                          "/news.db", "/Store"})
    EXPECT_FALSE(site.open(url)) << url;
  ASSERT_TRUE(site.open("/news/20240102/a1.htm"));
  // Not by name: a file that only bears the name of a private one is served.
  fs::remove(s.root / "copy.htm");
  write_file(s.root / "copy.htm", "a page");
  EXPECT_TRUE(site.open("/copy.htm"));
}

TEST(StaticSite, AKeptFileIsNotServedOnceItsFolderLeadsOutOfTheRoot) {
  Site s;
  write_file(s.root / "pages" / "page.htm", "inside");
  EXPECT_EQ(s.get("/pages/page.htm"), "inside");
  fs::create_directories(s.data / "pages");
  write_file(s.data / "pages" / "page.htm", "outside");
  fs::rename(s.root / "pages", s.dir.path() / "old-pages");
  fs::create_directory_symlink(s.data / "pages", s.root / "pages");
  EXPECT_EQ(s.get("/pages/page.htm"), "-");
}

TEST(StaticSite, AFileIsReadOnceAndAgainWhenItChanges) {
  Site s;
  const fs::path page = s.root / "news" / "20240102" / "a1.htm";
  const auto first = s.site.open("/news/20240102/a1.htm");
  ASSERT_TRUE(first && first->contents);
  const auto second = s.site.open("/news/20240102/a1.htm");
  ASSERT_TRUE(second && second->contents);
  EXPECT_EQ(second->contents, first->contents);  // the same bytes in memory

  // Pages are written beside and renamed over the old ones.
  write_file(page.parent_path() / "a1.htm.tmp", "article 1!!");
  fs::rename(page.parent_path() / "a1.htm.tmp", page);
  EXPECT_EQ(s.get("/news/20240102/a1.htm"), "article 1!!");
  write_file(page, "article one, longer");
  EXPECT_EQ(s.get("/news/20240102/a1.htm"), "article one, longer");
  fs::remove(page);
  EXPECT_EQ(s.get("/news/20240102/a1.htm"), "-");
}

TEST(StaticSite, AFileTooLargeToKeepIsGivenOpen) {
  TempDir dir;
  write_file(dir.path() / "big.htm", std::string(5000, 'b'));
  write_file(dir.path() / "small.htm", std::string(50, 's'));
  host::StaticSite site(dir.path(), 16 * 256, an_hour_ahead);  // at most 256 bytes a file
  const auto big = site.open("/big.htm");
  ASSERT_TRUE(big && big->handle);
  EXPECT_FALSE(big->contents);
  EXPECT_EQ(big->stamp.size, 5000);
  char first[4];
  EXPECT_EQ(::pread(big->handle->fd(), first, sizeof first, 0), 4);
  EXPECT_EQ(std::string(first, 4), "bbbb");
  const auto small = site.open("/small.htm");
  ASSERT_TRUE(small && small->contents);
  EXPECT_EQ(site.cache().bytes_held(), 50u);
}

TEST(StaticSite, TheTypeComesFromTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/site/news/Index.HTM", "text/html; charset=utf-8"},
      {"photo.JPG", "image/jpeg"},
      {"/site/a.b/style.css", "text/css; charset=utf-8"},
      {"/site/archive.tar.gz", "application/octet-stream"},
      {"/site/a.htm/README", "application/octet-stream"},
      {"/site/.htm", "application/octet-stream"},
  };
  for (const auto& [file, type] : cases) EXPECT_EQ(host::content_type_of(file), type) << file;
}

}  // namespace
}  // namespace orvo::testing
