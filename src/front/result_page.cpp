#include "front/result_page.h"

#include "base/language_tag.h"
#include "base/text.h"
#include "front/lang.h"

namespace orvo::front {

namespace {

// A language file from before a text was added has "none" for it.
std::string text_or(Context& ctx, std::string_view key, std::string_view fallback) {
  std::string t = lang(ctx, key);
  return t.empty() || t == "none" ? std::string(fallback) : t;
}

}  // namespace

void open_result_page(Context& ctx, std::string_view result) {
  host::Response& out = ctx.response();
  const auto line = [&](const std::string& s) { out.write(s + "\r\n"); };
  line("<!DOCTYPE html>");
  line("<html lang=\"" + text::escape_html(language_tag(ctx.language)) + "\">");
  line("<head>");
  const std::string found = lang(ctx, "index_Encoding");
  // An empty text means the file is missing or broken, which that lookup has
  // reported once: the other texts are then the built-in ones.
  const bool broken = found.empty();
  const std::string encoding = broken || found == "none" ? "utf-8" : found;
  const auto text = [&](std::string_view key, std::string_view fallback) {
    return broken ? std::string(fallback) : text_or(ctx, key, fallback);
  };
  const std::string heading = result == "Ref" ? text("NewsSave_Ref_Title", "Regenerating pages")
                                              : text("NewsSave_Pro_Title", "Result");
  const std::string console = text("console_Name", "");
  const std::string title = console.empty() ? heading : heading + " - " + console;
  line("<meta charset=\"" + text::escape_html(encoding) + "\">");
  line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  line("<title>" + text::escape_html(title) + "</title>");
  line("<link rel=\"stylesheet\" href=\"" + std::string(kConsoleStylesheet) + "\">");
  line("<script src=\"" + std::string(kResultScript) + "\"></script>");
  line("<SCRIPT language=JavaScript src=\"../inc/orvo_" + ctx.language + ".js\"></SCRIPT>");
  line("</head>");
  line("<body class=\"result\">");
  line("<main id=\"main\" class=\"result\">");
  line("<h1>" + text::escape_html(heading) + "</h1>");
  ctx.result_page_open = true;
}

void close_result_page(Context& ctx) {
  // Once only, and never into a page that a redirect has replaced.
  if (!ctx.result_page_open) return;
  ctx.result_page_open = false;
  ctx.response().write("</main>\r\n</body>\r\n</html>\r\n");
}

void redirect_result_page(Context& ctx, std::string_view location, std::source_location where) {
  ctx.response().redirect(location, where);
  ctx.result_page_open = false;
}

}  // namespace orvo::front
