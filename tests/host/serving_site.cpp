/*
 * Gives tests a running site, rows to fill it and a bare socket to probe it. ServingSite passes
 * the test's options and page runner on to the served instance; its add_articles opens the
 * database directly, without going through the server. RawConnection uses blocking calls, with a
 * time limit on reading alone.
 */
#include "host/serving_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace orvo::testing {

ServingSite::ServingSite(Configure configure, host::PageRunner runner)
    : served_({.admin_password = kPassword,
               .site_pages = false,
               .configure = std::move(configure),
               .runner = std::move(runner)}) {}

void ServingSite::add_articles(int count) const {
  store::Database db = served_.open_db();
  // Qualified because the plain name would find the member, which takes no database.
  testing::add_articles(db, count);
}

std::filesystem::path ServingSite::article_page(int i) const {
  return testing::article_page(paths().site_root, i);
}

void add_articles(store::Database& db, int count) {
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet, UpParentCategory) VALUES (1, '0', 'news', 'News', 'htm', 10, "
      "'<h1>[qx:title]</h1>[qx:content]', '')");
  db.transaction([&] {
    for (int i = 1; i <= count; ++i)
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, DatePath, PageNo, "
          "InputUser, TitleNews) VALUES ('1', ?, ?, '2024-01-02 03:04:05', ?, '20240102', 1, "
          "'admin', 'false')",
          {"Article " + std::to_string(i), "<p>Body " + std::to_string(i) + "</p>",
           "a" + std::to_string(i)});
  });
}

// Must agree with the DatePath and FileName that add_articles stores: article 3 is
// news/20240102/a3.htm.
std::filesystem::path article_page(const std::filesystem::path& site_root, int i) {
  return site_root / "news" / "20240102" / ("a" + std::to_string(i) + ".htm");
}

RawConnection::RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
}

RawConnection::~RawConnection() {
  ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and
    // end the test process. The kernel may take fewer bytes than offered, hence the loop.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string RawConnection::read_all(int timeout_ms) {
  std::string got;
  char buf[4096];
  // The time limit starts anew with each chunk, so a slow but steady peer can keep this going
  // longer.
  for (pollfd p{fd_, POLLIN, 0}; ::poll(&p, 1, timeout_ms) > 0;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace orvo::testing
