// Posted forms over HTTP: large articles from an ordinary form, and large
// bodies that the host refuses before it reads them.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include "host/serving_site.h"
#include "store/database.h"
#include "support/handed_value.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// Posts an article as a browser's form would and checks it twice: the database must hold the exact
// text, and the published page must contain it unbroken. A cut at some buffer size, or a character
// decoded wrongly, fails one of the two comparisons.
TEST(HostForms, AnArticleOf100KiBFromAnUrlencodedFormIsStoredAndPublishedWhole) {
  ServingSite site;
  store::Database db = store::Database::open(site.paths().db);
  // The template puts the content straight after the title with nothing inside it, so the test can
  // look for the whole text as one run in the page.
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet, UpParentCategory) VALUES (3, '0', 'news', 'News', 'htm', 10, "
      "'<h1>[qx:title]</h1>[qx:content]', '')");
  db.execute("UPDATE Config SET RemoteImageSavePath = ''");
  // Characters that the form encodes: "+", "&", "=", "%", a space, non-ASCII.
  std::string content;
  // Whole lines are added until the size reaches 102400 bytes, so the text ends slightly above
  // that and never in the middle of a multi-byte character.
  for (int i = 0; content.size() < 100 * 1024; ++i)
    content += "<p>Line " + std::to_string(i) + ": a+b=c & 50% 新闻 café</p>";
  const std::string body = httplib::detail::params_to_query_str({{"result", "ADD"},
                                                                 {"CategoryID", "3"},
                                                                 {"CategoryName", "News"},
                                                                 {"Title", "Long read"},
                                                                 {"NotPage", "Yes"},
                                                                 {"Content", content}});
  // Encoding can only lengthen the text, so this holds unless the form was put together wrongly.
  ASSERT_GT(body.size(), 100u * 1024);

  auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", site.log_in()}}, body,
                                "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  store::Cursor row = db.query("SELECT Content, DatePath, FileName FROM News");
  ASSERT_FALSE(row.eof()) << res->body;
  EXPECT_EQ(row.field("Content").text(), content);
  // The form sends neither the date path nor the file name, so the page can be found only through
  // the stored row.
  const fs::path page = site.paths().site_root / "news" / row.field("DatePath").text() /
                        (row.field("FileName").text() + ".htm");
  EXPECT_NE(read_file(page).find(content), std::string::npos) << page;
}

// Sends the headers, then the body in pieces, and stops once an answer comes.
struct Upload {
  std::string answer;
  // Counts the bytes the kernel accepted, not those the host read; some may still lie in socket
  // buffers.
  size_t body_sent = 0;
};

// Plays a client that watches for an early answer while it sends. The answer stays empty if even
// the headers could not be sent.
Upload upload(int port, const std::string& headers, size_t body_size) {
  RawConnection c(port);
  Upload u;
  if (!c.send(headers)) return u;
  const std::string piece(64 * 1024, 'x');
  while (u.body_sent < body_size) {
    // Waiting for both events notices an answer even while the send buffer is full and no more of
    // the body can leave.
    pollfd p{c.fd(), POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    // Readable means an answer or a close, so this is tested before more is sent.
    if (p.revents & POLLIN) break;
    const size_t n = std::min(piece.size(), body_size - u.body_sent);
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program. MSG_DONTWAIT takes what fits, perhaps less than a piece, and
    // never blocks past the next poll.
    const ssize_t sent = ::send(c.fd(), piece.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT);
    // EAGAIN only means that the buffer is full, so the loop polls again; other errors end the
    // upload.
    if (sent < 0 && errno != EAGAIN) break;
    if (sent > 0) u.body_sent += static_cast<size_t>(sent);
  }
  u.answer = c.read_all();
  return u;
}

// Content-Length announces the full size up front, so the host can decide from the headers alone.
// The page answers with a redirect to the log-in page, the log-in itself with 413.
TEST(HostForms, ALargeBodyWithoutASessionIsRefusedBeforeItIsRead) {
  ServingSite site;
  const std::string session = "Cookie: " + site.log_in() + "\r\n";
  const struct {
    const char* target;
    std::string cookie;
    // A shift by 20 gives MiB: 30u << 20 is 31457280 bytes, which upload would send in 480 pieces
    // of 64 KiB.
    size_t size;
    const char* status;
    const char* location;
  } cases[] = {
      {"/admin/news/NewsSave.asp?result=ADD", "", 30u << 20, "HTTP/1.1 302",
       "Location: ../index.htm\r\n"},
      {"/admin/news/NewsSave.asp?result=ADD", "Cookie: orvo_session=forged\r\n", 30u << 20,
       "HTTP/1.1 302", "Location: ../index.htm\r\n"},
      {"/admin/login", "", 30u << 20, "HTTP/1.1 413", ""},
      // Beyond the limit even with a session.
      {"/admin/news/NewsSave.asp?result=ADD", session, 33u << 20, "HTTP/1.1 413", ""},
  };
  for (const auto& c : cases) {
    const Upload u = upload(site.port(),
                            std::string("POST ") + c.target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n" +
                                c.cookie + "Content-Length: " + std::to_string(c.size) + "\r\n\r\n",
                            c.size);
    EXPECT_EQ(u.answer.rfind(c.status, 0), 0u) << c.target << "\n" << u.answer;
    EXPECT_NE(u.answer.find(c.location), std::string::npos) << u.answer;
    // A count below the full size shows that the answer or the close came while the body was still
    // being sent.
    EXPECT_LT(u.body_sent, c.size) << c.target;
  }
  // The host still serves.
  auto page = site.client().Get("/admin/news/NewsSave.asp",
                                {{"Cookie", site.log_in()}, {"Sec-Fetch-Site", "same-origin"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

// The counterpart of the large upload: these 18 bytes end in the same redirect.
TEST(HostForms, ASmallBodyWithoutASessionStillMeetsThePage) {
  ServingSite site;
  auto res = site.client().Post("/admin/news/NewsSave.asp", "result=ADD&Title=x",
                                "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), "../index.htm");
}

// The handler stands in for the administration page and hands what it read to the test's thread.
// Both kinds of body must give the same result: the two values of "a" joined as "1, 2" in the
// order sent, although "b" stands between them.
TEST(HostForms, FieldsOfEveryKindOfPostArriveInOrder) {
  HandedValue<std::string> seen;
  ServingSite site({}, [&](const host::ObjectContext& objects) {
    const host::Request& r = *objects.request;
    // Only the size of "big" is handed over, which keeps a failure message readable: 200 * 1024 is
    // 204800.
    seen.set(r.value("a") + "|" + r.value("b") + "|" + std::to_string(r.value("big").size()));
  });
  const std::string cookie = site.log_in();
  const std::string big(200 * 1024, 'z');
  httplib::MultipartFormDataItems form = {
      {"a", "1", "", ""}, {"b", "x y", "", ""}, {"a", "2", "", ""}, {"big", big, "", ""}};
  ASSERT_TRUE(site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, form));
  EXPECT_EQ(seen.get(), "1, 2|x y|204800");

  // A body sent in chunks, which has no Content-Length.
  seen.set("");
  // In this encoding "+" stands for a space, so "x+y" must arrive as the "x y" that the multipart
  // form sent literally.
  const std::string body = "a=1&b=x+y&a=2&big=" + big;
  auto chunked = site.client().Post(
      "/admin/news/NewsSave.asp", {{"Cookie", cookie}},
      [&](size_t offset, httplib::DataSink& sink) {
        // The body has 18 + 204800 = 204818 bytes, so it goes out as 20 chunks of 10000 and a last
        // one of 4818.
        const size_t n = std::min<size_t>(10000, body.size() - offset);
        sink.write(body.data() + offset, n);
        // With no length announced, this call is what tells the receiver that the body is
        // complete.
        if (offset + n == body.size()) sink.done();
        return true;
      },
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(chunked);
  EXPECT_EQ(chunked->status, 200);
  EXPECT_EQ(seen.get(), "1, 2|x y|204800");
}

}  // namespace
}  // namespace orvo::testing
