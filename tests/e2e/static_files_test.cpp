// Static pages over HTTP: validators and 304 answers, names made while the
// host runs, files too large to keep, and connections kept alive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <ctime>

#include "host/serving_site.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// One response, read by its Content-Length (none: no body).
std::string read_response(RawConnection& c, int timeout_ms = 5000) {
  // Returns whatever has arrived when the wait times out, the peer closes or an error occurs, so a
  // caller sees a short or empty string and its own check fails. It expects one outstanding
  // response: bytes beyond the body would be returned with it and be missing from the next call.
  std::string got;
  char buf[4096];
  for (;;) {
    const size_t head = got.find("\r\n\r\n");
    if (head != std::string::npos) {
      const size_t at = got.find("Content-Length: ");
      // Without the header, find gives npos, which is never below head, so the length is 0. The
      // same comparison ignores a match inside the body. 16 is the length of the searched text.
      const size_t length = at < head ? std::stoul(got.substr(at + 16)) : 0;
      // The 4 covers the blank line that ends the head: with head at 100 and an 11-byte body, 115
      // bytes complete the response.
      if (got.size() >= head + 4 + length) return got;
    }
    pollfd p{c.fd(), POLLIN, 0};
    // The limit applies to each wait for more bytes, not to the whole response.
    if (::poll(&p, 1, timeout_ms) <= 0) return got;
    const ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// Leaves the connection open, since HTTP/1.1 keeps it unless told otherwise. A failed send gives
// an empty string, which no status check accepts.
std::string get_on(RawConnection& c, const std::string& path, int timeout_ms = 5000) {
  if (!c.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return "";
  return read_response(c, timeout_ms);
}

// Sets a file's modification time `seconds` back.
void age(const fs::path& file, int seconds) {
  // UTIME_OMIT leaves the access time alone. A negative `seconds` puts the modification time in
  // the future.
  const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(StaticFiles, AnUnchangedPageIsAnswered304ByItsTagOrDate) {
  ServingSite site;
  write_file(site.paths().site_root / "page.htm", "<p>page</p>");
  age(site.paths().site_root / "page.htm", 3600);
  httplib::Client client = site.client();
  auto first = client.Get("/page.htm");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  const std::string etag = first->get_header_value("ETag");
  const std::string date = first->get_header_value("Last-Modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_FALSE(date.empty());

  struct Case {
    httplib::Headers headers;
    int status;
  };
  // The fifth row is the order of precedence: its date alone would give 304, but a tag that does
  // not match decides first. The last row shows that an unreadable date is ignored rather than
  // refused.
  const Case cases[] = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "\"other\", " + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-Modified-Since", date}}, 304},
      {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", date}}, 200},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
      {{{"If-Modified-Since", "never"}}, 200},
  };
  for (const Case& c : cases) {
    auto res = client.Get("/page.htm", c.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.headers.begin()->second;
    EXPECT_EQ(res->body, c.status == 304 ? "" : "<p>page</p>");
    EXPECT_EQ(res->get_header_value("ETag"), etag);
  }

  // A rewritten page has a new tag, and the old one no longer holds.
  write_file(site.paths().site_root / "page.tmp", "<p>page 2</p>");
  // The rename puts the finished page in place in one step, so the host cannot read a half-written
  // one.
  fs::rename(site.paths().site_root / "page.tmp", site.paths().site_root / "page.htm");
  auto changed = client.Get("/page.htm", {{"If-None-Match", etag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "<p>page 2</p>");
  EXPECT_NE(changed->get_header_value("ETag"), etag);
  // Changed in the second that is still running (here: ahead of the
  // clock, so the test does not race it): no date to ask by.
  age(site.paths().site_root / "page.htm", -30);
  auto fresh = client.Get("/page.htm", {{"If-Modified-Since", date}});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->get_header_value("Last-Modified"), "");
  EXPECT_EQ(fresh->status, 200);
  // Never-served files give no validators away either.
  auto source = client.Get("/admin/conn.asp", {{"If-None-Match", "*"}});
  // The star matches whatever exists, so a 304 here would reveal that the source file is there.
  ASSERT_TRUE(source);
  EXPECT_EQ(source->status, 404);
}

TEST(StaticFiles, EachKindOfFileSaysHowLongItMayBeKeptAndIsAnswered304AsWell) {
  ServingSite site;
  const fs::path root = site.paths().site_root;
  const char* const kPage = "no-cache";
  const char* const kUnique = "public, max-age=31536000, immutable";
  const char* const kAsset = "public, max-age=300";
  // Nine addresses are served from the seven files written below: the folder address and both
  // spellings of the index share one, and so do the two spellings of the upload. A page in
  // UploadFiles keeps the policy for pages, so the folder alone does not make a file immutable.
  const std::pair<const char*, const char*> cases[] = {
      {"/page.htm", kPage},
      {"/sports/", kPage},
      {"/sports/Index.HTM", kPage},
      {"/rss.xml", kPage},
      {"/UploadFiles/remote/up_1.png", kUnique},
      {"/uploadfiles/REMOTE/up_1.png", kUnique},
      {"/UploadFiles/notes.htm", kPage},
      {"/style.css", kAsset},
      {"/images/logo.gif", kAsset},
  };
  for (const char* file : {"page.htm", "sports/Index.htm", "rss.xml", "UploadFiles/remote/up_1.png",
                           "UploadFiles/notes.htm", "style.css", "images/logo.gif"}) {
    write_file(root / file, std::string("contents of ") + file);
    // An hour back, so that Last-Modified is sent. With a fresh file the date request below would
    // carry an empty value.
    age(root / file, 3600);
  }
  httplib::Client client = site.client();
  for (const auto& [url, policy] : cases) {
    auto first = client.Get(url);
    ASSERT_TRUE(first) << url;
    EXPECT_EQ(first->status, 200) << url;
    EXPECT_EQ(first->get_header_value("Cache-Control"), policy) << url;
    const httplib::Headers by_tag{{"If-None-Match", first->get_header_value("ETag")}};
    const httplib::Headers by_date{{"If-Modified-Since", first->get_header_value("Last-Modified")}};
    // Each validator is sent alone, so one that works cannot hide one that does not.
    for (const httplib::Headers& ask : {by_tag, by_date}) {
      auto again = client.Get(url, ask);
      ASSERT_TRUE(again) << url;
      EXPECT_EQ(again->status, 304) << url << " " << ask.begin()->first;
      EXPECT_EQ(again->body, "") << url;
      EXPECT_EQ(again->get_header_value("Cache-Control"), policy) << url;
    }
  }
}

TEST(StaticFiles, APageMadeInTheSameClockStepAsTheFolderWasReadIsFound) {
  ServingSite site;
  const fs::path folder = site.paths().site_root / "news";
  write_file(folder / "Index.htm", "index");
  // This request comes before the second page exists, so whatever the host remembers of the folder
  // lacks that page.
  auto index = site.client().Get("/news/index.htm");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->body, "index");
  // A coarse clock leaves the folder's time as it was.
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  write_file(folder / "News_2.htm", "page 2");
  // The whole timespec is put back, nanoseconds included, so the folder's modification time gives
  // no sign of the new file.
  const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  auto page = site.client().Get("/news/news_2.htm");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "page 2");
}

TEST(StaticFiles, AFileTooLargeToKeepIsSentWhole) {
  // The limit is 16 KiB and the image 300 KiB, so the file cannot fit in the cache.
  ServingSite site([](host::HttpHostOptions& o) { o.static_cache_bytes = 16 << 10; });
  std::string image(300 << 10, '\0');
  // The pattern repeats every 251 bytes, which divides no power-of-two block size, so a block
  // lost, doubled or swapped changes the bytes compared.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 % 251);
  write_file(site.paths().site_root / "photo.jpg", image);
  httplib::Client client = site.client();
  auto res = client.Get("/photo.jpg");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_TRUE(res->body == image);
  // Both ends of a range are included, so this asks for ten bytes.
  auto part = client.Get("/photo.jpg", {{"Range", "bytes=100000-100009"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, image.substr(100000, 10));
}

TEST(StaticFiles, AConnectionIsKeptAliveForManyRequests) {
  ServingSite site;
  write_file(site.paths().site_root / "page.htm", "<p>page</p>");
  RawConnection c(site.port());
  for (int i = 0; i < 50; ++i) {
    const std::string response = get_on(c, "/page.htm");
    ASSERT_EQ(response.rfind("HTTP/1.1 200", 0), 0u) << i << ": " << response;
    ASSERT_EQ(response.find("Connection: close"), std::string::npos) << i;
    // The body is 11 bytes long. The status check above has already ensured at least 12
    // characters, so the subtraction cannot wrap.
    ASSERT_EQ(response.substr(response.size() - 11), "<p>page</p>") << i;
  }
  // A 304 has a head only, and the connection goes on after it.
  const std::string page = get_on(c, "/page.htm");
  const size_t at = page.find("ETag: ") + 6;
  const std::string etag = page.substr(at, page.find("\r\n", at) - at);
  ASSERT_TRUE(
      c.send("GET /page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nIf-None-Match: " + etag + "\r\n\r\n"));
  EXPECT_EQ(read_response(c).rfind("HTTP/1.1 304", 0), 0u);
  // Had the 304 been followed by body bytes, they would stand in front of this status line and the
  // check at position 0 would fail.
  EXPECT_EQ(get_on(c, "/page.htm").rfind("HTTP/1.1 200", 0), 0u);
}

TEST(StaticFiles, AnIdleConnectionGivesItsThreadToOneThatWaits) {
  // With a single worker, the idle connection and the waiting one compete for the same thread.
  ServingSite site([](host::HttpHostOptions& o) { o.worker_threads = 1; });
  write_file(site.paths().site_root / "page.htm", "<p>page</p>");
  RawConnection idle(site.port());
  ASSERT_EQ(get_on(idle, "/page.htm").rfind("HTTP/1.1 200", 0), 0u);
  // Without the hand-over this would wait for the idle one's keep-alive time (5 s).
  RawConnection waiting(site.port());
  // Two seconds is below the keep-alive time, so a host that sits it out leaves an empty string
  // here and the test fails.
  EXPECT_EQ(get_on(waiting, "/page.htm", 2000).rfind("HTTP/1.1 200", 0), 0u);
}

}  // namespace
}  // namespace orvo::testing
