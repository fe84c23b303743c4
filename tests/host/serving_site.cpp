#include "host/serving_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "store/database.h"

namespace orvo::testing {

ServingSite::ServingSite(Configure configure, host::PageRunner runner)
    : paths_(dir_.path() / "site") {
  app::InitOptions init;
  init.admin_password = kPassword;
  init.database = place_.for_init();
  app::create_instance(paths_.root, init);
  paths_ = app::InstancePaths(paths_.root);  // now naming the database init was given
  host::HttpHostOptions options;
  options.site_root = paths_.site_root;
  options.database = paths_.db;
  options.event_log = paths_.events;
  options.log_requests = false;
  options.use_syslog = false;
  if (configure) configure(options);
  host_ = std::make_unique<host::HttpHost>(options, std::move(runner));
  port_ = host_->bind("127.0.0.1", 0);
  thread_ = std::thread([this] { host_->run(); });
}

ServingSite::~ServingSite() {
  stop();
}

void ServingSite::stop() {
  if (!thread_.joinable()) return;
  host_->stop();
  thread_.join();
}

httplib::Client ServingSite::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(20, 0);
  return c;
}

std::string ServingSite::log_in() const {
  auto res = client().Post("/admin/login",
                           httplib::Params{{"UserName", "admin"}, {"UserPassword", kPassword}});
  if (!res || res->status != 302) throw std::runtime_error("log-in failed");
  const std::string cookie = res->get_header_value("Set-Cookie");
  return cookie.substr(0, cookie.find(';'));
}

void ServingSite::add_articles(int count) const {
  store::Database db = store::Database::open(paths_.db);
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

std::filesystem::path ServingSite::article_page(int i) const {
  return paths_.site_root / "news" / "20240102" / ("a" + std::to_string(i) + ".htm");
}

RawConnection::RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
}

RawConnection::~RawConnection() {
  ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string RawConnection::read_all(int timeout_ms) {
  std::string got;
  char buf[4096];
  for (pollfd p{fd_, POLLIN, 0}; ::poll(&p, 1, timeout_ms) > 0;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace orvo::testing
