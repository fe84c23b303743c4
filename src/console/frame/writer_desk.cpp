/*
 * Assembles a `publish::Desk` from the frame's site, language, clock and services, on a connection
 * and an output this object owns. Writers run through `desk()`; `failures()` then reads the
 * gathered output.
 */
#include "console/frame/writer_desk.h"

#include "console/frame/render.h"

namespace orvo::console {

namespace {

// The result points at the frame's clock and settings, which must outlive the desk.
publish::DeskSetup setup_of(Frame& frame, store::EventLog* log) {
  publish::DeskSetup setup;
  setup.site = {frame.fields().server_variable("SERVER_NAME"), frame.site_url(),
                frame.setup().site_root};
  setup.language_file = frame.setup().site_root / "admin" / "language" / frame.language();
  setup.clock = &frame.clock();
  setup.services = {
      .settings = &frame.setup().settings, .event_log = log, .pools = frame.setup().pools};
  return setup;
}

}  // namespace

WriterDesk::WriterDesk(Frame& frame, Log log)
    : db_(connect(frame.setup())),
      desk_(setup_of(frame, log == Log::kNone ? &unlogged_ : frame.setup().log), &db_, output_) {
  // A preview's page is not the site's.
  desk_.record_deps(log == Log::kEventLog);
}

std::string WriterDesk::failures() const {
  return text_of_html(output_.text());
}

}  // namespace orvo::console
