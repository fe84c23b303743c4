/*
 * Gives operations checked access to the host objects and the database connection, and supplies
 * fallbacks where settings are absent. The accessors pass on the caller's source location, so a
 * Failure points at the code that asked for the missing object.
 */
#include "front/context.h"

#include <algorithm>
#include <thread>

#include "base/failure.h"

namespace orvo::front {

namespace {

template <class T>
T& require(T* object, const char* name, std::source_location where) {
  if (!object)
    throw Failure(failure_number::kObjectRequired, std::string("Object required: ") + name, where);
  return *object;
}

}  // namespace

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

std::string Context::keyword_search_url() const {
  // A configured address wins; otherwise one is built from the request's SERVER_NAME, with an
  // empty host when there is no request.
  if (objects_.settings && !objects_.settings->keyword_search_url.empty())
    return objects_.settings->keyword_search_url;
  const std::string host = objects_.request ? objects_.request->server_variable("SERVER_NAME") : "";
  return "http://" + host + "/search.asp?keyword=";
}

std::vector<std::string> Context::fetch_allow() const {
  return objects_.settings ? objects_.settings->fetch_allow : std::vector<std::string>{};
}

int Context::jobs() const {
  const int asked = objects_.settings ? objects_.settings->jobs : 0;
  // Zero or a negative setting means one job per hardware thread. hardware_concurrency may return
  // 0 when the count is unknown, and max turns that into 1.
  if (asked > 0) return asked;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

store::Database& Context::db(Where where) {
  if (!database)
    throw Failure(failure_number::kObjectRequired, "Object required: the database connection",
                  where);
  return **database;
}

store::Lease Context::another_db(Where where) {
  // Called only for its check, so that a missing connection raises a Failure before the empty
  // optional is dereferenced.
  db(where);
  return database->another(where);
}

}  // namespace orvo::front
