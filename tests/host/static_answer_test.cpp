// Answers to GET and HEAD of real files in a temporary site, opened through
// a real StaticSite: validators and 304s, the coding chosen by
// Accept-Encoding, ranges (206, multipart, 416) and a large file that is
// never read, only pointed at.
#include "host/static_answer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <stdexcept>

#include "host/compressed_text.h"
#include "host/conditional_get.h"
#include "support/site_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

// 5368709120 bytes, more than 32 bits can hold. The cast comes before the shift, which would
// overflow an int.
constexpr uint64_t kHugeSize = uint64_t{5} << 30;
// 4294967296, the first offset that needs a 33rd bit: cut to 32 bits it would become 0, where the
// file has no mark.
constexpr uint64_t kMarkAt = uint64_t{1} << 32;

// Nanoseconds since the epoch, the scale of a file stamp's mtime. It also serves as the clock of a
// StaticSite, for a test that wants the files to look as new as they are.
std::chrono::nanoseconds wall_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
}

// The files of the tests are all just written: a clock an hour ahead lets
// the site keep them and date them, as it would later in a real site.
std::chrono::nanoseconds an_hour_ahead() {
  return wall_now() + 1h;
}

host::HttpRequest request_for(std::string path, const Headers& headers = {},
                              std::string method = "GET") {
  host::HttpRequest request;
  request.method = std::move(method);
  // Copied here and moved on the next line; the other way round the target would be taken from an
  // emptied string.
  request.target = path;
  request.path = std::move(path);
  for (const auto& [name, value] : headers) request.headers.add(name, value);
  return request;
}

// The body as the server would send it: file pieces read where they point.
std::string body_of(const host::HttpAnswer& answer) {
  std::string body;
  for (const host::AnswerPiece& piece : answer.body) {
    // A held piece is a window into a string shared with others, so offset and length pick out its
    // part.
    if (piece.held) {
      body.append(*piece.held, piece.offset, piece.length);
    } else if (piece.file) {
      // The whole piece is read into memory, so this is for small pieces and not for the 5 GiB
      // answer. pread takes its own offset and leaves the handle's position alone, so several
      // pieces may share one handle. A short read throws, or missing bytes would pass for zeros.
      std::string bytes(piece.length, '\0');
      if (::pread(piece.file->fd(), bytes.data(), bytes.size(), static_cast<off_t>(piece.offset)) !=
          static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("pread of a file piece failed");
      body += bytes;
    } else {
      // Text made for this one answer, such as the part headers of a multipart body.
      body += piece.text;
    }
  }
  return body;
}

// The seed is fixed, so every run gets the same bytes and a failure can be repeated.
std::string noise(size_t size) {
  std::mt19937_64 random(11);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A temporary site with one file for each way of answering: a page that is kept and compressed, an
// image, a text too short to gain from compression, and a style sheet too large to keep.
struct Site {
  // The members are built before this body runs, so `site` starts on a directory without these
  // files and finds them when they are opened.
  Site() {
    write_file(dir.path() / "page.htm", page);
    write_file(dir.path() / "logo.png", noise(3000));
    write_file(dir.path() / "tiny.txt", "hi");
    write_file(dir.path() / "big.css", big);
  }
  // Throws with the URL when nothing is served, so that a test fails with a clear message instead
  // of reading an empty optional.
  host::StaticFile open(std::string_view url) {
    auto file = site.open(url);
    if (!file) throw std::runtime_error("not served: " + std::string(url));
    return *file;
  }
  // Opens the file anew for each call, as separate requests would, so what two answers share comes
  // from the site's cache. The clock is the one the site uses, an hour ahead.
  host::HttpAnswer answer(const std::string& url, const Headers& headers = {},
                          const std::string& method = "GET") {
    return host::static_answer(request_for(url, headers, method), open(url), an_hour_ahead());
  }
  // A sparse file of 5 GiB, "MARK" at 4 GiB: nothing of it is read whole.
  void make_huge() {
    // The ASSERT macros return from the function they stand in and so need one that returns void,
    // which a constructor is not.
    const int fd = ::open((dir.path() / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Lengthens the file without writing to it; the gap reads as zero bytes, which the last range
    // of the large-file test relies on.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kHugeSize)), 0);
    ASSERT_EQ(::pwrite(fd, "MARK", 4, static_cast<off_t>(kMarkAt)), 4);
    ::close(fd);
  }

  // Declared before `site`, whose initializer uses its path. Members are destroyed in reverse
  // order, so the site goes first and the directory after it.
  TempDir dir;
  const std::string page = page_text(30000);
  const std::string big = page_text(100000);
  // 64 KiB a file at most: big.css is too large to keep.
  host::StaticSite site{dir.path(), 16 * 65536, an_hour_ahead};
};

TEST(StaticAnswer, AWholeKeptFileSharesTheCachedBytesWithItsValidators) {
  Site s;
  const host::StaticFile file = s.open("/page.htm");
  ASSERT_TRUE(file.kept);
  const host::HttpAnswer answer =
      host::static_answer(request_for("/page.htm"), file, an_hour_ahead());
  EXPECT_EQ(answer.status, 200);
  const auto& h = answer.headers;
  EXPECT_EQ(h.get("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(h.get("ETag"), host::etag_of(file.stamp));
  EXPECT_EQ(
      h.get("Last-Modified"),
      host::http_date(std::chrono::duration_cast<std::chrono::seconds>(file.stamp.mtime).count()));
  EXPECT_EQ(h.get("Cache-Control"), "no-cache");
  EXPECT_EQ(h.get("Vary"), "Accept-Encoding");
  EXPECT_EQ(h.get("Accept-Ranges"), "bytes");
  EXPECT_FALSE(h.has("Content-Encoding"));
  ASSERT_EQ(answer.body.size(), 1u);
  // Compares addresses, not contents: the answer points at the cached string itself, so sending a
  // kept file copies nothing.
  EXPECT_EQ(answer.body[0].held.get(), &file.contents->bytes);
  EXPECT_EQ(answer.body_size(), s.page.size());
  EXPECT_TRUE(body_of(answer) == s.page);
  // A HEAD gets the same answer, for the server to drop the body of.
  const host::HttpAnswer head = s.answer("/page.htm", {}, "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body_size(), s.page.size());
  // The fields of the compared GET and HEAD must be equal as a whole, so a header added for one
  // method alone would fail here.
  EXPECT_EQ(head.headers.fields(), h.fields());
  // Uploads and images by their own policy, and no Vary where nothing varies.
  write_file(s.dir.path() / "UploadFiles" / "a.png", "png");
  // An upload may be reused for a year (31536000 seconds) without asking, while the page above has
  // to be checked with the server each time.
  EXPECT_EQ(s.answer("/UploadFiles/a.png").headers.get("Cache-Control"),
            "public, max-age=31536000, immutable");
  EXPECT_FALSE(s.answer("/logo.png").headers.has("Vary"));
  EXPECT_EQ(s.answer("/logo.png").headers.get("Content-Type"), "image/png");
}

TEST(StaticAnswer, ACurrentCopyGets304ByItsTagOrItsDate) {
  Site s;
  const host::StaticFile file = s.open("/page.htm");
  const std::string etag = host::etag_of(file.stamp);
  // HTTP dates have whole seconds, so the file's time is cut to seconds before it is compared or
  // written as a date.
  const std::time_t mtime =
      std::chrono::duration_cast<std::chrono::seconds>(file.stamp.mtime).count();
  struct Case {
    Headers headers;
    int status;
  };
  // A list of tags matches if one of them does, and "*" matches any version. By date, a copy is
  // current when the file has not changed since: mtime and mtime + 60 give 304, mtime - 1 gives
  // the file. A date that cannot be read is ignored.
  const std::vector<Case> cases = {
      {{{"If-None-Match", etag}}, 304},
      {{{"If-None-Match", "\"other\", " + etag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "W/\"other\""}}, 200},
      {{{"If-Modified-Since", host::http_date(mtime)}}, 304},
      {{{"If-Modified-Since", host::http_date(mtime + 60)}}, 304},
      {{{"If-Modified-Since", host::http_date(mtime - 1)}}, 200},
      {{{"If-Modified-Since", "not a date"}}, 200},
      // If-None-Match decides alone when sent.
      {{{"If-None-Match", "W/\"other\""}, {"If-Modified-Since", host::http_date(mtime)}}, 200},
  };
  for (const Case& c : cases) {
    const host::HttpAnswer answer = s.answer("/page.htm", c.headers);
    SCOPED_TRACE(c.headers.back().second);
    EXPECT_EQ(answer.status, c.status);
    // What follows holds for a 304 alone: no body and no Content-Type, but the validators and
    // caching headers of the full answer, so that a cache can refresh what it stored.
    if (c.status != 304) continue;
    EXPECT_TRUE(answer.body.empty());
    EXPECT_EQ(answer.headers.get("ETag"), etag);
    EXPECT_EQ(answer.headers.get("Last-Modified"), host::http_date(mtime));
    EXPECT_EQ(answer.headers.get("Cache-Control"), "no-cache");
    EXPECT_EQ(answer.headers.get("Vary"), "Accept-Encoding");
    EXPECT_FALSE(answer.headers.has("Content-Type"));
  }
}

TEST(StaticAnswer, AFileChangedWithinTheRunningSecondIsNotDated) {
  Site s;
  const host::StaticFile file = s.open("/page.htm");
  const std::time_t mtime =
      std::chrono::duration_cast<std::chrono::seconds>(file.stamp.mtime).count();
  // With dates in whole seconds, a second write soon after this one could carry the same date.
  // Half a second after the change the date therefore cannot vouch for a copy, and none is given.
  const auto just_after = file.stamp.mtime + 500ms;
  auto answer_at = [&](const Headers& headers) {
    return host::static_answer(request_for("/page.htm", headers), file, just_after);
  };
  EXPECT_FALSE(answer_at({}).headers.has("Last-Modified"));
  // The same date an hour later gives 304, as the test before shows; here the file is sent again.
  EXPECT_EQ(answer_at({{"If-Modified-Since", host::http_date(mtime + 60)}}).status, 200);
  // If-Range with a date is not trusted either: the whole file goes out instead of ten bytes that
  // might be joined to another version.
  EXPECT_EQ(answer_at({{"Range", "bytes=0-9"}, {"If-Range", host::http_date(mtime)}}).status, 200);
  // The tag still tells the copy apart.
  EXPECT_EQ(answer_at({{"If-None-Match", host::etag_of(file.stamp)}}).status, 304);
}

TEST(StaticAnswer, TheCodingFollowsAcceptEncodingAndDecompressesToTheFile) {
  Site s;
  struct Case {
    std::string url, accept_encoding, coding;
  };
  // An empty accept_encoding sends no header, and an empty coding expects the file as it is. The
  // higher weight wins, so "gzip;q=1, br;q=0.2" gives gzip; at equal weights br is preferred, and
  // q=0 rules a coding out.
  const std::vector<Case> cases = {
      {"/page.htm", "gzip, deflate, br", "br"},
      {"/page.htm", "gzip", "gzip"},
      {"/page.htm", "br;q=0, gzip", "gzip"},
      {"/page.htm", "gzip;q=1, br;q=0.2", "gzip"},
      {"/page.htm", "*", "br"},
      {"/page.htm", "", ""},
      {"/page.htm", "*;q=0", ""},
      {"/page.htm", "deflate", ""},
      // Compressed already, no smaller compressed, too large to keep.
      {"/logo.png", "br, gzip", ""},
      {"/tiny.txt", "br, gzip", ""},
      {"/big.css", "br, gzip", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.accept_encoding);
    const Headers headers =
        c.accept_encoding.empty() ? Headers{} : Headers{{"Accept-Encoding", c.accept_encoding}};
    const host::HttpAnswer answer = s.answer(c.url, headers);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.get("Content-Encoding"), c.coding);
    const std::string body = body_of(answer);
    // The size the answer states must be that of the bytes really sent, in compressed form too, or
    // the client would wait for more or stop early.
    EXPECT_EQ(answer.body_size(), body.size());
    const std::string file = read_file(s.dir.path() / c.url.substr(1));
    // Compared whole: a difference would print tens of kilobytes.
    EXPECT_TRUE((c.coding == "br"     ? unbrotli(body)
                 : c.coding == "gzip" ? gunzip(body)
                                      : body) == file);
    // Just the file too large to keep is sent from its handle; the others come from memory.
    EXPECT_EQ(answer.body[0].file != nullptr, c.url == "/big.css");
  }
}

TEST(StaticAnswer, EachCompressedFormIsMadeOnceAndShared) {
  Site s;
  const Headers accept = {{"Accept-Encoding", "gzip, br"}};
  const host::HttpAnswer first = s.answer("/page.htm", accept);
  const host::HttpAnswer second = s.answer("/page.htm", accept);
  const host::HttpAnswer head = s.answer("/page.htm", accept, "HEAD");
  ASSERT_EQ(first.body.size(), 1u);
  // Needed before the comparisons below, since two null pointers would be equal as well.
  ASSERT_NE(first.body[0].held, nullptr);
  // The same address means that the second request reused the first one's compressed bytes; equal
  // contents would not show that.
  EXPECT_EQ(second.body[0].held.get(), first.body[0].held.get());
  EXPECT_EQ(head.body[0].held.get(), first.body[0].held.get());
  EXPECT_EQ(head.body_size(), first.body_size());
  // The bytes live with the cached file, as long as an answer holds them.
  const host::StaticFile file = s.open("/page.htm");
  EXPECT_EQ(first.body[0].held.get(), file.contents->in_coding(host::Coding::br));
  EXPECT_EQ(s.answer("/page.htm", {{"Accept-Encoding", "gzip"}}).body[0].held.get(),
            file.contents->in_coding(host::Coding::gzip));
}

TEST(StaticAnswer, ContentsTheCacheDoesNotKeepAreSentAsTheyAre) {
  Site s;
  // At the real time the files are too new to keep: they are read anew at
  // each request, and a compressed form would be made anew each time too.
  host::StaticSite fresh(s.dir.path(), 16 * 65536, wall_now);
  const auto file = fresh.open("/page.htm");
  // All three matter: the file was found, its bytes were read into memory, and the cache did not
  // take them.
  ASSERT_TRUE(file && file->contents && !file->kept);
  const host::HttpAnswer answer =
      host::static_answer(request_for("/page.htm", {{"Accept-Encoding", "br"}}), *file);
  EXPECT_FALSE(answer.headers.has("Content-Encoding"));
  // Vary is sent though nothing was compressed, because the same URL can answer with a coding once
  // the file is old enough to be kept.
  EXPECT_EQ(answer.headers.get("Vary"), "Accept-Encoding");
  EXPECT_TRUE(body_of(answer) == s.page);
}

TEST(StaticAnswer, OneRangeIsCutFromTheFilesOwnBytes) {
  Site s;
  const host::StaticFile file = s.open("/page.htm");
  // Both ends of a range count, so 100-199 is 100 bytes. The request accepts br as well, yet the
  // range is cut from the plain file and carries no Content-Encoding, as its offsets mean the
  // file's own bytes.
  const host::HttpAnswer answer = host::static_answer(
      request_for("/page.htm", {{"Range", "bytes=100-199"}, {"Accept-Encoding", "br"}}), file,
      an_hour_ahead());
  EXPECT_EQ(answer.status, 206);
  EXPECT_EQ(answer.headers.get("Content-Range"), "bytes 100-199/" + std::to_string(s.page.size()));
  EXPECT_EQ(answer.headers.get("Content-Type"), "text/html; charset=utf-8");
  EXPECT_FALSE(answer.headers.has("Content-Encoding"));
  EXPECT_EQ(answer.headers.get("Vary"), "Accept-Encoding");
  EXPECT_EQ(answer.headers.get("ETag"), host::etag_of(file.stamp));
  ASSERT_EQ(answer.body.size(), 1u);
  // Even for a part the piece refers to the whole cached string; its offset and length select the
  // 100 bytes.
  EXPECT_EQ(answer.body[0].held.get(), &file.contents->bytes);
  EXPECT_EQ(body_of(answer), s.page.substr(100, 100));
  // A range without a start counts from the end: the last 10 bytes.
  EXPECT_EQ(body_of(s.answer("/page.htm", {{"Range", "bytes=-10"}})),
            s.page.substr(s.page.size() - 10));
}

TEST(StaticAnswer, SeveralRangesGoAsMultipartByteranges) {
  Site s;
  // Asked out of order, the ranges come back sorted by position: first 0-9, then 20-29.
  const host::HttpAnswer answer = s.answer("/page.htm", {{"Range", "bytes=20-29, 0-4,5-9"}});
  EXPECT_EQ(answer.status, 206);
  const std::string type = answer.headers.get("Content-Type");
  const std::string prefix = "multipart/byteranges; boundary=";
  ASSERT_EQ(type.substr(0, prefix.size()), prefix);
  // The boundary is chosen by the code under test, so the expected body is built from the one it
  // announced.
  const std::string boundary = type.substr(prefix.size());
  EXPECT_FALSE(boundary.empty());
  EXPECT_FALSE(answer.headers.has("Content-Range"));
  const std::string size = std::to_string(s.page.size());
  // 0-4 and 5-9 are neighbours: one part.
  const std::string expected = "--" + boundary +
                               "\r\nContent-Type: text/html; charset=utf-8\r\n"
                               "Content-Range: bytes 0-9/" +
                               size + "\r\n\r\n" + s.page.substr(0, 10) + "\r\n--" + boundary +
                               "\r\nContent-Type: text/html; charset=utf-8\r\n"
                               "Content-Range: bytes 20-29/" +
                               size + "\r\n\r\n" + s.page.substr(20, 10) + "\r\n--" + boundary +
                               "--\r\n";
  EXPECT_EQ(body_of(answer), expected);
  EXPECT_EQ(answer.body_size(), expected.size());
  // Part header, bytes, part header, bytes, closing line. Pieces 1 and 3 are the file's own bytes
  // and point into the cache; the text between them is made for this answer.
  ASSERT_EQ(answer.body.size(), 5u);
  EXPECT_NE(answer.body[1].held, nullptr);
  EXPECT_NE(answer.body[3].held, nullptr);
}

TEST(StaticAnswer, RangesBeyondTheEndGet416AndIgnoredOnesTheWholeFile) {
  Site s;
  const host::StaticFile file = s.open("/page.htm");
  const std::string etag = host::etag_of(file.stamp);
  const std::time_t mtime =
      std::chrono::duration_cast<std::chrono::seconds>(file.stamp.mtime).count();
  const std::string size = std::to_string(s.page.size());
  // Positions start at 0, so the last byte is size - 1 and a range from `size` has nothing to
  // give. The 416 states the real size for the client to ask again.
  const host::HttpAnswer beyond = s.answer("/page.htm", {{"Range", "bytes=" + size + "-"}});
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.headers.get("Content-Range"), "bytes */" + size);
  struct Case {
    Headers headers;
    std::string method;
    int status;
  };
  // A range that is malformed, backwards or in another unit is ignored and the whole file sent,
  // not refused. "0-0,0-" covers the whole file and is answered with a plain 200. If-Range keeps
  // the range while its validator matches the file; otherwise the range is dropped, even one
  // beyond the end.
  const std::vector<Case> cases = {
      {{{"Range", "bytes=0-9"}, {"If-Range", etag}}, "GET", 206},
      {{{"Range", "bytes=0-9"}, {"If-Range", "W/\"other\""}}, "GET", 200},
      {{{"Range", "bytes=0-9"}, {"If-Range", host::http_date(mtime)}}, "GET", 206},
      {{{"Range", "bytes=0-9"}, {"If-Range", host::http_date(mtime - 1)}}, "GET", 200},
      // Not asked again when the copy is another version.
      {{{"Range", "bytes=" + size + "-"}, {"If-Range", "\"old\""}}, "GET", 200},
      {{{"Range", "bytes=0-0,0-"}}, "GET", 200},
      {{{"Range", "bytes=9-0"}}, "GET", 200},
      {{{"Range", "lines=0-9"}}, "GET", 200},
      // Ranges are defined for GET alone.
      {{{"Range", "bytes=0-9"}}, "HEAD", 200},
      // A 304 comes before any range.
      {{{"Range", "bytes=0-9"}, {"If-None-Match", etag}}, "GET", 304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.headers.back().second);
    const host::HttpAnswer answer = s.answer("/page.htm", c.headers, c.method);
    EXPECT_EQ(answer.status, c.status);
    const std::string body = body_of(answer);
    // Every 206 case asks for bytes 0-9, hence the ten bytes. The HEAD case still has the whole
    // page here, as the body is dropped later, and a 304 has none.
    EXPECT_TRUE(body == (c.status == 200 ? s.page : c.status == 206 ? s.page.substr(0, 10) : ""));
  }
}

TEST(StaticAnswer, ALargeFileIsSentAsPiecesOfItsHandleOver4GiB) {
  Site s;
  s.make_huge();
  const host::StaticFile file = s.open("/huge.bin");
  // A file this large is handed over as an open handle without contents, so there is nothing in
  // memory to compress and the gzip asked for below is not used.
  ASSERT_EQ(file.contents, nullptr);
  ASSERT_NE(file.handle, nullptr);
  const host::HttpAnswer whole = s.answer("/huge.bin", {{"Accept-Encoding", "gzip"}});
  EXPECT_EQ(whole.status, 200);
  ASSERT_EQ(whole.body.size(), 1u);
  EXPECT_NE(whole.body[0].file, nullptr);
  // Just the numbers of the piece are checked; body_of would have to read all 5 GiB.
  EXPECT_EQ(whole.body[0].offset, 0u);
  EXPECT_EQ(whole.body[0].length, kHugeSize);
  EXPECT_EQ(whole.body_size(), kHugeSize);
  EXPECT_EQ(whole.headers.get("Content-Type"), "application/octet-stream");

  // The start is beyond 32 bits. An open end runs to the last byte, 5368709119, which leaves
  // 5368709120 - 5000000000 = 368709120 bytes.
  const host::HttpAnswer tail = s.answer("/huge.bin", {{"Range", "bytes=5000000000-"}});
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.headers.get("Content-Range"), "bytes 5000000000-5368709119/5368709120");
  ASSERT_EQ(tail.body.size(), 1u);
  EXPECT_EQ(tail.body[0].offset, 5000000000u);
  EXPECT_EQ(tail.body_size(), kHugeSize - 5000000000u);

  // Four bytes at the 4 GiB mark and the last two of the file. These pieces are small, so body_of
  // can read them, and finding MARK proves that the offset was not cut short.
  const host::HttpAnswer parts =
      s.answer("/huge.bin", {{"Range", "bytes=4294967296-4294967299,-2"}});
  EXPECT_EQ(parts.status, 206);
  ASSERT_EQ(parts.body.size(), 5u);
  EXPECT_NE(parts.body[1].file, nullptr);
  EXPECT_EQ(parts.body[1].offset, kMarkAt);
  EXPECT_EQ(parts.body[3].offset, kHugeSize - 2);
  const std::string body = body_of(parts);
  EXPECT_NE(body.find("Content-Range: bytes 4294967296-4294967299/5368709120\r\n\r\nMARK\r\n"),
            std::string::npos);
  // The two zero bytes are built as a std::string of given length, because a literal would end at
  // the first of them.
  EXPECT_NE(body.find("Content-Range: bytes 5368709118-5368709119/5368709120\r\n\r\n" +
                      std::string(2, '\0') + "\r\n"),
            std::string::npos);
  EXPECT_EQ(parts.body_size(), body.size());
}

}  // namespace
}  // namespace orvo::testing
