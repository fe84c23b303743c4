// A request context of the administration page's kind, for running the
// engine's page writers from a console page: the site's folders, the
// request's SERVER_NAME (so pages name the site as the engine's do), a
// connection of its own to the database (the frame's may be reading), and a
// response that gathers the writers' failure lines instead of sending them.
#pragma once

#include <memory>
#include <string>

#include "console/frame/frame.h"
#include "front/context.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "store/event_log.h"

namespace orvo::console {

class WriterContext {
 public:
  // kEventLog writes failures to the site's event log too; kNone (previews)
  // keeps them in the response alone.
  enum class Log { kEventLog, kNone };

  // `form`: the request fields the writers read (CategoryID, ...).
  WriterContext(Frame& frame, host::FieldList form, Log log);
  WriterContext(const WriterContext&) = delete;
  WriterContext& operator=(const WriterContext&) = delete;

  front::Context& ctx() { return ctx_; }
  // The failure lines the writers wrote, as plain text; "" when none.
  std::string failures() const;

 private:
  host::FieldRequest request_;
  host::LocalServer server_;
  host::MemoryResponse response_;
  host::MemorySession session_;
  store::MemoryEventLog unlogged_;  // where kNone sends them
  front::Context ctx_;              // last: it points at the members above
};

}  // namespace orvo::console
