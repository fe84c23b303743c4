/*
 * Runs render on a demo instance in a temporary directory and checks its return value and both
 * streams, first with a template that expands and then with one that fails.
 */
#include "app/render.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/instance.h"
#include "support/site_fixture.h"

namespace orvo::app {
namespace {

using orvo::testing::TempDir;
using orvo::testing::write_file;

TEST(Render, PrintsTheExpandedTemplateOfTheDemoSite) {
  TempDir dir;
  create_instance(dir.path(), {.admin_password = "admin password", .demo = true});
  write_file(dir.path() / "t.htm",
             "<h1>[QX:NextPage]</h1>[qx:loop qx:categoryid=3,qx:newscount=2][qx:title];[/qx:loop]");
  std::ostringstream out, err;
  RenderOptions options;
  options.next_page = "Football";
  EXPECT_EQ(render(dir.path(), dir.path() / "t.htm", options, out, err), 0);
  EXPECT_EQ(out.str(),
            "<h1>Football</h1><!--Content Start-->Stadium roof to be finished by spring;\r\n"
            "Cup quarter-final draw announced;\r\n<!--Content End-->");
  EXPECT_EQ(err.str(), "");

  // The row value wide makes the loop fail. The failure shows in the return value 1 and in the
  // error stream, while the output stream stays empty, so no half-built page is written.
  write_file(dir.path() / "bad.htm", "[qx:loop qx:newscount=2,qx:row=wide]x[/qx:loop]");
  std::ostringstream out2, err2;
  EXPECT_EQ(render(dir.path(), dir.path() / "bad.htm", {}, out2, err2), 1);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("Routine : OrvoPronewssave.convert"), std::string::npos);
}

}  // namespace
}  // namespace orvo::app
