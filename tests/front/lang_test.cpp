/*
 * Checks the look-up of interface texts in the site's language file and the message box built from
 * them. lang() takes its file from the context's language, and its failures end up on the page and
 * in the log, so the tests look at the response as well as at the returned text. The box tests
 * compare the whole body with markup put together here.
 */
#include "front/lang.h"

#include <gtest/gtest.h>

#include "front/error_handler.h"
#include "support/site_fixture.h"

namespace orvo::front {
namespace {

using orvo::testing::RequestRun;
using orvo::testing::SiteFixture;
using orvo::testing::write_file;

class LangTest : public ::testing::Test {
 protected:
  // The run is made from the site and the context from the run, so the members must stay declared
  // in that order.
  LangTest() : run(site.request({})), ctx(run->objects()) { ctx.language = "en"; }
  std::filesystem::path language_file() const { return site.root() / "admin" / "language" / "en"; }

  SiteFixture site;
  std::unique_ptr<RequestRun> run;
  Context ctx;
};

// A key that is not found gives "none", even when it could not be an element name, while an empty
// key or an element without text gives the empty text. None of these counts as an error, so the
// page stays empty.
TEST_F(LangTest, LooksUpTextsByKey) {
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"NewsSave_Pro_OK", "OK"},
      {"menu_3", "<b>You may not do this.</b>"},  // square brackets become angle brackets
      {"newssave_pro_ok", "none"},                // keys are case-sensitive
      {"NoSuchKey", "none"},
      {"not a name", "none"},
      {"empty_text", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lang(ctx, c.key), c.text) << c.key;
  EXPECT_EQ(run->response.body(), "");
}

// Both look-ups use the same context, so a text remembered from the first one would show here.
TEST_F(LangTest, AnEditedFileTakesEffectOnTheNextLookUp) {
  EXPECT_EQ(lang(ctx, "NewsSave_Pro_OK"), "OK");
  write_file(language_file(), "<l><t><NewsSave_Pro_OK>Fine, and longer</NewsSave_Pro_OK></t></l>");
  EXPECT_EQ(lang(ctx, "NewsSave_Pro_OK"), "Fine, and longer");
}

TEST_F(LangTest, AMissingOrBrokenFileIsReportedAndGivesTheEmptyText) {
  for (const char* content :
       std::initializer_list<const char*>{"<l><t><a>unclosed</t></l>", nullptr}) {
    // The null entry stands for a missing file. It comes last, after the unclosed element has been
    // tried.
    if (content)
      write_file(language_file(), content);
    else
      std::filesystem::remove(language_file());
    // Each round has its own run, so the single log entry belongs to this failure alone.
    auto r = site.request({});
    Context c(r->objects());
    c.language = "en";
    EXPECT_EQ(lang(c, "NewsSave_Pro_OK"), "");
    EXPECT_NE(r->response.body().rfind(" Routine : OrvoPronewssave.lang"), std::string::npos);
    EXPECT_EQ(r->response.body().rfind(" Error ", 0), 0u);
    EXPECT_EQ(r->log.entries().size(), 1u);
  }
}

// The message box with the title and button area put in.
std::string box(const std::string& title, const std::string& message, const std::string& buttons) {
  // The whole body is compared, so the spaces, tabs and line ends here are part of what is
  // expected.
  return "<br>\r\n<br>\r\n<br>\r\n<br>\r\n<BR>\r\n<BR>\r\n<BR>\r\n"
         "<body bgcolor=#F6F6F6>\r\n"
         "<TABLE align=center background='../images/err_bg1.gif' border=0 cellPadding=0 "
         "cellSpacing=0 class=body width=250>\r\n"
         " <TBODY> \r\n"
         " <TR>\r\n"
         " <TD height=23 width=25><IMG border=0 height=23 src=\"../images/err1.gif\" "
         "width=24></TD>\r\n"
         " <TD height=23 width=340>&nbsp;<FONT color=#000000 face=\"Arial, Helvetica, "
         "sans-serif\">\r\n"
         "\t " +
         title +
         "</FONT></TD>\r\n"
         " <TD align=right height=23 vAlign=baseline width=35><IMG border=0 height=23 "
         "name=errr1_c4 src=\"../images/err2.gif\" width=5></TD>\r\n"
         " </TR></TBODY></TABLE>\r\n"
         "<TABLE align=center background='../images/err_bg.gif' border=0 cellPadding=0 "
         "cellSpacing=0 width=250>\r\n"
         " <TBODY>\r\n"
         " <TR>\r\n"
         " <TD align=center colspan=2 width=\"90%\">\r\n"
         " <br>\r\n"
         "\t " +
         message +
         "\t </TD></TR>\r\n"
         " <TR>\r\n"
         " <TD align=middle colSpan=2 height=17 vAlign=top><BR>\r\n"
         "\t " +
         buttons +
         " <IMG height=5 src=\"../images/err_bot.gif\" width=250></TD></TR>\r\n"
         " </TBODY></TABLE>\r\n";
}

// The outcome "false" in lower case means success; "False" already gives the failure box. On
// success, mode 1 shows the two given buttons, each followed by a space, so two empty ones leave
// two spaces. The mode is compared as a number, as "1.0" shows, and other modes give the menu
// button. A failure shows the return button even in mode 1.
TEST_F(LangTest, MessageBoxButtonAreas) {
  const std::string ok_button =
      "<input type=\"submit\" value=\"OK\" onclick=\"return menugo('../base/menu.asp')\" "
      "class=button80>";
  const std::string return_button =
      "<input type=\"button\" value=\"Back\" class=button80 onclick=\"javascript:history.back()\">";
  const struct {
    const char* outcome;
    const char* mode;
    const char* first;
    const char* second;
    std::string title;
    std::string buttons;
  } cases[] = {
      {"false", "1", "<a>1</a>", "<a>2</a>", "Done", "<a>1</a> <a>2</a> "},
      {"false", "1", "", "", "Done", "  "},
      {"false", "1.0", "A", "B", "Done", "A B "},
      {"false", "", "A", "B", "Done", ok_button},
      {"false", "2", "A", "B", "Done", ok_button},
      {"true", "1", "A", "B", "Failed", return_button},
      {"False", "1", "A", "B", "Failed", return_button},
  };
  for (const auto& c : cases) {
    auto r = site.request({});
    Context box_ctx(r->objects());
    box_ctx.language = "en";
    // The message goes into the box unescaped, so its markup reaches the page.
    succeed(box_ctx, c.outcome, "<b>msg</b>", c.mode, c.first, c.second);
    EXPECT_EQ(r->response.body(), box(c.title, "<b>msg</b>", c.buttons))
        << c.outcome << "/" << c.mode;
  }
}

}  // namespace
}  // namespace orvo::front
