#include "console/writer_context.h"

#include "console/render.h"

namespace orvo::console {

namespace {

// The administration page, whose folder names the site root for the writers.
constexpr const char* kEnginePage = "/admin/news/NewsSave.asp";

std::unique_ptr<store::EventLog> log_of(const ConsoleSetup& setup, WriterContext::Log log) {
  if (log == WriterContext::Log::kNone) return std::make_unique<store::MemoryEventLog>();
  return std::make_unique<store::FileEventLog>(setup.event_log, false);
}

}  // namespace

WriterContext::WriterContext(Frame& frame, host::FieldList form, Log log)
    : request_({}, std::move(form),
               {{"SERVER_NAME", frame.fields().server_variable("SERVER_NAME")},
                {"PATH_INFO", kEnginePage}}),
      server_(frame.setup().site_root / "admin" / "news", frame.setup().site_root),
      log_(log_of(frame.setup(), log)),
      ctx_(host::ObjectContext{&server_, &session_, &request_, &response_, log_.get(),
                               &frame.clock(), &frame.setup().settings, frame.setup().pools}) {
  ctx_.database = connect(frame.setup());
  ctx_.language = frame.language();
}

std::string WriterContext::failures() const {
  return text_of_html(response_.body());
}

}  // namespace orvo::console
