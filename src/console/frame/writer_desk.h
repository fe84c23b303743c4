// A desk for running the engine's page writers from a console page: the
// site's folders, the request's host name (so pages name the site as the
// engine's do), a connection of its own to the database (the frame's may be
// reading), and an output that gathers the writers' failure lines instead
// of sending them.
#pragma once

#include <string>

#include "console/frame/frame.h"
#include "publish/desk.h"
#include "store/connection_pool.h"
#include "store/event_log.h"

namespace orvo::console {

class WriterDesk {
 public:
  // kEventLog writes failures to the site's event log too; kNone (previews)
  // keeps them in the output alone.
  enum class Log { kEventLog, kNone };

  WriterDesk(Frame& frame, Log log);
  WriterDesk(const WriterDesk&) = delete;
  WriterDesk& operator=(const WriterDesk&) = delete;

  publish::Desk& desk() { return desk_; }
  // The failure lines the writers wrote, as plain text; "" when none.
  std::string failures() const;

 private:
  store::Lease db_;
  publish::GatheredOutput output_;
  store::MemoryEventLog unlogged_;  // where kNone sends them
  publish::Desk desk_;              // last: it points at the members above
};

}  // namespace orvo::console
