// The request context: every value that lives for one request of the
// administration page, from the host objects to what the operations prepare
// for each other. The component owns one; operations take it by reference.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "base/clock.h"
#include "host/object_context.h"
#include "host/web_host.h"
#include "publish/desk.h"
#include "store/connection_pool.h"
#include "store/database.h"
#include "store/event_log.h"
#include "store/file_store.h"

namespace orvo::front {

using host::ObjectContext;

class Context;

// The result page as the page writers' output: their progress lines, and the
// failure box of a refusal.
class RequestOutput final : public publish::Output {
 public:
  explicit RequestOutput(Context& ctx) : ctx_(ctx) {}
  void write(std::string_view text) override;
  void flush() override;

 private:
  void show_refusal(std::string_view message) override;
  Context& ctx_;
};

class Context {
 public:
  explicit Context(const ObjectContext& objects) : objects_(objects) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  using Where = std::source_location;
  host::Server& server(Where where = Where::current()) const;
  host::Session& session(Where where = Where::current()) const;
  host::Request& request(Where where = Where::current()) const;
  host::Response& response(Where where = Where::current()) const;
  store::EventLog* event_log() const { return objects_.event_log; }
  const Clock& clock(Where where = Where::current()) const;
  store::Database& db(Where where = Where::current());
  const store::FileStore& files() const { return files_; }
  // The installation's settings; null when every one is at its default.
  const host::DeploymentSettings* settings() const { return objects_.settings; }

  // The server's connections, when it lends them; null otherwise.
  store::ConnectionPools* pools() const { return objects_.pools; }
  // The server's sitemap writer, when it has one; null otherwise.
  host::SitemapMarks* sitemap_marks() const { return objects_.sitemap; }

  // The desk the page writers of this request work at: the request's host
  // name and site address, the server's folders, the start-up values, and the
  // result page as its output. Made at the first call, which comes after the
  // start-up has set the connection and the language.
  publish::Desk& desk();
  publish::Output& output() { return output_; }

  // Values set at start-up. The connection is the request's until the
  // context ends: lent by the server's pools or opened for the request.
  std::optional<store::Lease> database;
  std::string remote_image_extensions;
  std::string language;
  std::string user_name;
  std::string password;
  std::string permissions;  // the user's SystemSet
  std::string user_class;   // the user's Purview
  // The result page's head is out and its end is still to be written.
  bool result_page_open = false;

 private:
  ObjectContext objects_;
  store::FileStore files_;
  RequestOutput output_{*this};
  std::optional<publish::Desk> desk_;
};

}  // namespace orvo::front
