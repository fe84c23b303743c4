/*
 * Looks up texts for the current language and draws the message box that ends most actions. Both
 * work through the request's desk, so the first lookup may be what builds it, and the connection
 * and language must be set by then. `succeed` only writes the box; a caller that wants to stop
 * there calls `end_request` afterwards.
 */
#include "front/lang.h"

#include "base/text.h"
#include "front/error_handler.h"

namespace orvo::front {

std::string lang(Context& ctx, std::string_view key) {
  return ctx.desk().text(key);
}

namespace {

// Compared as a number, since the mode arrives as text; the integer overload's 1 comes in as "1".
// Text that is no number counts as another mode.
bool is_mode_one(std::string_view mode) {
  const auto n = text::parse_number(mode);
  return n && *n == 1.0;
}

}  // namespace

void succeed(Context& ctx, std::string_view outcome, std::string_view message,
             std::string_view mode, std::string_view first, std::string_view second) {
  // The box is streamed piece by piece: a failure halfway leaves the part already written, and the
  // caller carries on.
  guarded(ctx, "succeed", [&] {
    host::Response& out = ctx.response();
    // The outcome reads backwards: "false" is success, and any other value draws the failure box.
    const bool ok = outcome == "false";
    const auto line = [&](std::string_view s) {
      out.write(s);
      out.write("\r\n");
    };
    for (int i = 0; i < 4; ++i) line("<br>");
    for (int i = 0; i < 3; ++i) line("<BR>");
    line("<body bgcolor=#F6F6F6>");
    line(
        "<TABLE align=center background='../images/err_bg1.gif' border=0 cellPadding=0 "
        "cellSpacing=0 class=body width=250>");
    line(" <TBODY> ");
    line(" <TR>");
    line(
        " <TD height=23 width=25><IMG border=0 height=23 src=\"../images/err1.gif\" "
        "width=24></TD>");
    line(
        " <TD height=23 width=340>&nbsp;<FONT color=#000000 face=\"Arial, Helvetica, "
        "sans-serif\">");
    out.write("\t ");
    out.write(lang(ctx, ok ? "NewsSave_Pro_Succeed" : "NewsSave_Pro_Wrong"));
    line("</FONT></TD>");
    line(
        " <TD align=right height=23 vAlign=baseline width=35><IMG border=0 height=23 name=errr1_c4 "
        "src=\"../images/err2.gif\" width=5></TD>");
    line(" </TR></TBODY></TABLE>");
    line(
        "<TABLE align=center background='../images/err_bg.gif' border=0 cellPadding=0 "
        "cellSpacing=0 width=250>");
    line(" <TBODY>");
    line(" <TR>");
    line(" <TD align=center colspan=2 width=\"90%\">");
    line(" <br>");
    out.write("\t ");
    // Message and buttons go out as given, markup included, so callers escape the values they put
    // into them.
    out.write(message);
    line("\t </TD></TR>");
    line(" <TR>");
    line(" <TD align=middle colSpan=2 height=17 vAlign=top><BR>");
    out.write("\t ");
    if (ok && is_mode_one(mode)) {
      out.write(first);
      out.write(" ");
      out.write(second);
      out.write(" ");
    } else if (ok) {
      out.write("<input type=\"submit\" value=\"" + lang(ctx, "NewsSave_Pro_OK") +
                "\" onclick=\"return menugo('../base/menu.asp')\" class=button80>");
    } else {
      out.write("<input type=\"button\" value=\"" + lang(ctx, "NewsSave_Pro_Return") +
                "\" class=button80 onclick=\"javascript:history.back()\">");
    }
    line(" <IMG height=5 src=\"../images/err_bot.gif\" width=250></TD></TR>");
    line(" </TBODY></TABLE>");
  });
}

}  // namespace orvo::front
