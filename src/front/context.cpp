/*
 * Gives the operations of one request their host objects, database and desk. The accessors turn a
 * missing object into a `Failure` that carries the caller's source location, and `RequestOutput`
 * passes what the page writers produce to the response. The desk is built once, on first use, from
 * what the context holds at that moment.
 */
#include "front/context.h"

#include "base/failure.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/request_paths.h"

namespace orvo::front {

namespace {

// `where` comes from the accessors' default arguments, so the failure names the line that asked
// for the object, not this one.
template <class T>
T& require(T* object, const char* name, std::source_location where) {
  if (!object)
    throw Failure(failure_number::kObjectRequired, std::string("Object required: ") + name, where);
  return *object;
}

}  // namespace

void RequestOutput::write(std::string_view text) {
  ctx_.response().write(text);
}

void RequestOutput::flush() {
  ctx_.response().flush();
}

void RequestOutput::show_refusal(std::string_view message) {
  succeed(ctx_, "true", message, 1, "", "");
}

publish::Desk& Context::desk() {
  // A desk already made is returned unchanged: a connection or language set after the first call
  // does not reach it.
  if (desk_) return *desk_;
  publish::DeskSetup setup;
  const host::Request* request = objects_.request;
  setup.site.server_name = request ? request->server_variable("SERVER_NAME") : "";
  setup.site.root_url = allpath(*this);
  // Without a server the folders stay empty: the first page or text fails.
  if (const host::Server* server = objects_.server) {
    setup.site.root_folder = server->map_path("../..");
    setup.language_file = server->map_path("../language/" + language);
    // Holds the bare server pointer, so the server has to outlive the desk.
    setup.services.stopping = [server] { return server->stopping(); };
  }
  setup.clock = objects_.clock;
  setup.files = files_;
  setup.services.settings = objects_.settings;
  setup.services.event_log = objects_.event_log;
  setup.services.pools = objects_.pools;
  setup.services.sitemap = objects_.sitemap;
  setup.services.run_progress = objects_.run_progress;
  setup.named_topic = request ? request->value("SpecialtyNewsID") : "";
  // The records of the pages a request writes go in together as its desk
  // ends, after its last statement.
  return desk_.emplace(std::move(setup), database ? &*database : nullptr, output_);
}

host::Server& Context::server(Where where) const {
  return require(objects_.server, "Server", where);
}
host::Session& Context::session(Where where) const {
  return require(objects_.session, "Session", where);
}
host::Request& Context::request(Where where) const {
  return require(objects_.request, "Request", where);
}
host::Response& Context::response(Where where) const {
  return require(objects_.response, "Response", where);
}
const Clock& Context::clock(Where where) const {
  return require(objects_.clock, "Clock", where);
}

store::Database& Context::db(Where where) {
  if (!database)
    throw Failure(failure_number::kObjectRequired, "Object required: the database connection",
                  where);
  // The first star opens the optional, the second the lease inside it.
  return **database;
}

}  // namespace orvo::front
