/*
 * Creates a site instance on disk, fills in the host's options, and runs the host on a thread of
 * its own while the test talks to it over HTTP. The constructor goes in a fixed order: instance,
 * optional database preparation, event log, options, optional sitemap writer, then host and
 * thread. Stopping takes the running parts down in the reverse order and flushes the log last.
 */
#include "support/served_instance.h"

#include <stdexcept>

namespace orvo::testing {

ServedInstance::ServedInstance(ServedOptions o) : paths_(dir_.path() / "site") {
  app::create_instance(
      paths_.root,
      {.admin_password = o.admin_password, .demo = o.demo, .database = place_.for_init()});
  paths_ = app::InstancePaths(paths_.root);  // now naming the database init was given
  // The block closes this connection before the host is built.
  if (o.prepare) {
    store::Database db = open_db();
    o.prepare(db);
  }
  log_ = std::make_unique<store::FileEventLog>(paths_.events, false);
  host::HttpHostOptions options;
  options.site_root = paths_.site_root;
  options.database = paths_.db;
  options.event_log = paths_.events;
  options.log = log_.get();
  options.log_requests = false;
  options.use_syslog = false;
  options.clock = o.clock;
  if (o.site_pages) {
    options.pools = &pools_;
    options.site = app::site_pages(paths_, options.settings, o.clock, false, &pools_, log_.get());
  }
  // Runs after the defaults, so it can override them, and before the sitemap writer, which takes
  // its pools from the options as they are left here.
  if (o.configure) o.configure(options);
  if (o.sitemap_writer) {
    sitemap_ = std::make_unique<pages::SitemapWriter>(
        pages::SitemapWriterSetup{.database = paths_.db,
                                  .site_root = paths_.site_root,
                                  .event_log = log_.get(),
                                  .pools = options.pools,
                                  .pace = *o.sitemap_writer});
    // The wrapped runner refers to the writer, so `sitemap_` is declared before `host_` and is
    // destroyed after it.
    o.runner = app::with_sitemap(*sitemap_, std::move(o.runner));
  }
  host_ = std::make_unique<host::HttpHost>(options, std::move(o.runner));
  // Port 0 lets the system choose. Binding here rather than on the thread means the port is known
  // when the constructor returns.
  port_ = host_->bind("127.0.0.1", 0);
  thread_ = std::thread([this] { host_->run(); });
}

ServedInstance::~ServedInstance() {
  stop();
}

void ServedInstance::stop() {
  // After the first stop the thread is no longer joinable, so the destructor may call this again.
  if (!thread_.joinable()) return;
  // The host's thread is joined before the sitemap writer stops, so the writer is still there
  // while the host winds down.
  host_->stop();
  thread_.join();
  if (sitemap_) sitemap_->stop();
  // Every writer has ended: the counts of repeats held back go in now.
  log_->flush();
}

httplib::Client ServedInstance::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(20, 0);
  return c;
}

std::string ServedInstance::log_in(const std::string& name, const std::string& password) const {
  auto res = client().Post("/admin/login",
                           httplib::Params{{"UserName", name}, {"UserPassword", password}});
  // Success is a redirect, which httplib does not follow by default, so the cookie can be read
  // from this very answer. An empty result means that no answer came.
  if (!res || res->status != 302) throw std::runtime_error("log-in failed as " + name);
  const std::string cookie = res->get_header_value("Set-Cookie");
  // Keeps "name=value" and drops the attributes after the first semicolon.
  return cookie.substr(0, cookie.find(';'));
}

}  // namespace orvo::testing
