// What every public script works with for one request: the setup, the
// request, a database connection, the clock, the reader's address, and a
// desk at which the page writers of the engine can write pages for it.
#pragma once

#include <optional>
#include <string>

#include "host/site_pages.h"
#include "publish/desk.h"
#include "reader/reader.h"
#include "reader/texts.h"
#include "store/connection_pool.h"
#include "store/database.h"
#include "store/event_log.h"

namespace orvo::reader {

class ScriptRun {
 public:
  // Takes a connection to the database. Throws when it cannot be had.
  ScriptRun(const ReaderSetup& setup, const host::SiteRequest& request);
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  const host::SiteRequest& request() const { return request_; }
  const host::Request& fields() const { return *request_.fields; }
  store::Database& db() { return *db_; }
  const Clock& clock() const { return setup_.clock ? *setup_.clock : system_clock_; }
  // The address the request came from.
  std::string address() const { return fields().server_variable("REMOTE_ADDR"); }
  // The site root address as the generated pages write it ("http://host/").
  std::string site_url() const;

  // The site's texts in its language (texts.h). Made at the first call.
  const Texts& texts();

  // A desk for the page writers, as a run of the administration page under
  // this request's host name has it; their failures go to the event log and
  // to `page_errors`. Made at the first call.
  publish::Desk& page_desk();
  const std::string& page_errors() const { return errors_.text(); }

 private:
  const ReaderSetup& setup_;
  const host::SiteRequest& request_;
  store::Lease db_;
  SystemClock system_clock_;
  std::optional<store::Lease> page_db_;
  publish::GatheredOutput errors_;
  std::optional<publish::Desk> desk_;
  std::optional<Texts> texts_;
};

}  // namespace orvo::reader
