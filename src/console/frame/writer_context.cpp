/*
 * Wires a `front::Context` to request, server, session and response objects held by the same
 * instance. Page writers run on `ctx()`, and `failures()` then turns the response body into plain
 * text.
 */
#include "console/frame/writer_context.h"

#include "console/frame/render.h"

namespace orvo::console {

namespace {

// The administration page, whose folder names the site root for the writers.
constexpr const char* kEnginePage = "/admin/news/NewsSave.asp";

}  // namespace

// The context keeps pointers to the frame's clock and to the settings in its setup, so both must
// outlive this object.
WriterContext::WriterContext(Frame& frame, host::FieldList form, Log log)
    : request_({}, std::move(form),
               {{"SERVER_NAME", frame.fields().server_variable("SERVER_NAME")},
                {"PATH_INFO", kEnginePage}}),
      server_(frame.setup().site_root / "admin" / "news", frame.setup().site_root),
      ctx_(host::ObjectContext{&server_, &session_, &request_, &response_,
                               log == Log::kNone ? &unlogged_ : frame.setup().log, &frame.clock(),
                               &frame.setup().settings, frame.setup().pools}) {
  ctx_.database = connect(frame.setup());
  ctx_.language = frame.language();
}

std::string WriterContext::failures() const {
  return text_of_html(response_.body());
}

}  // namespace orvo::console
