#include "reader/reader_site.h"

#include <stdexcept>

#include "app/serve.h"

namespace orvo::testing {

ReaderSite::ReaderSite() : paths_(dir_.path() / "site") {
  app::create_instance(paths_.root,
                       {.admin_password = kPassword, .demo = true, .database = place_.for_init()});
  paths_ = app::InstancePaths(paths_.root);  // now naming the database init was given
  host::HttpHostOptions options;
  options.site_root = paths_.site_root;
  options.database = paths_.db;
  options.event_log = paths_.events;
  options.log_requests = false;
  options.use_syslog = false;
  options.clock = &clock_;
  options.pools = &pools_;
  options.site = app::site_pages(paths_, options.settings, &clock_, false, &pools_);
  host_ = std::make_unique<host::HttpHost>(options, app::run_component);
  port_ = host_->bind("127.0.0.1", 0);
  thread_ = std::thread([this] { host_->run(); });
}

ReaderSite::~ReaderSite() {
  host_->stop();
  thread_.join();
}

httplib::Client ReaderSite::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(20, 0);
  return c;
}

httplib::Result ReaderSite::get(const std::string& target) const {
  httplib::Headers h;
  if (!cookie_.empty()) h.emplace("Cookie", cookie_);
  return client().Get(target, h);
}

httplib::Result ReaderSite::post(const std::string& path, const httplib::Params& fields,
                                 const httplib::Headers& extra) const {
  httplib::Headers h{{"Origin", origin()}, {"Sec-Fetch-Site", "same-origin"}};
  if (!cookie_.empty()) h.emplace("Cookie", cookie_);
  for (const auto& header : extra) h.erase(header.first);
  for (const auto& header : extra) h.insert(header);
  return client().Post(path, h, fields);
}

void ReaderSite::log_in() {
  if (!cookie_.empty()) return;
  auto res = client().Post("/admin/login",
                           httplib::Params{{"UserName", "admin"}, {"UserPassword", kPassword}});
  if (!res || res->status != 302) throw std::runtime_error("log-in failed");
  const std::string cookie = res->get_header_value("Set-Cookie");
  cookie_ = cookie.substr(0, cookie.find(';'));
}

httplib::Result ReaderSite::run_engine(const httplib::Params& fields) {
  log_in();
  return post("/admin/news/NewsSave.asp", fields);
}

long long ReaderSite::add_article(const std::string& chain, const std::string& title,
                                  const std::string& content, const std::string& date,
                                  bool approved, const std::string& keywords) {
  store::Database database = db();
  return database
      .query(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, DatePath, "
          "PageNo, InputUser, Auditing, TitleNews) VALUES (?, ?, ?, ?, ?, ?, '20260101', 1, "
          "'admin', ?, 'false') RETURNING NewsID",
          {chain, title, content, keywords, date, "t" + std::to_string(++added_),
           store::Value::yes_no(approved)})
      .field(0)
      .integer();
}

std::string path_of(const std::string& address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos) return address;
  const size_t slash = address.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : address.substr(slash);
}

}  // namespace orvo::testing
