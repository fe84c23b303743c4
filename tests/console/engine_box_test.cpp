// The console reads the outcome of an editor form from the message box the
// administration page writes; these tests read boxes that `succeed` wrote.
#include <gtest/gtest.h>

#include "console/articles/editor_guard.h"
#include "console/frame/render.h"
#include "front/lang.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

std::string box(const char* outcome, const char* message) {
  testing::SiteFixture site;
  auto run = site.request({});
  front::Context ctx(run->objects());
  ctx.language = "en";
  front::succeed(ctx, outcome, message, 1, "<input type=button value=x>", "");
  return " Error boom LINE3 Routine : OrvoPronewssave.add" + run->response.body();
}

TEST(EngineBox, TellsASuccessFromARefusalAndReadsItsMessage) {
  const EngineBox refused = engine_box(box("true", "The form is <b>incomplete</b> &amp; old."));
  EXPECT_EQ(refused.kind, EngineBox::Kind::kRefused);
  EXPECT_EQ(refused.message, "The form is incomplete & old.");

  const EngineBox done = engine_box(
      box("false", "<font color=#c0c0c0>Article page: </font><a href='x.htm'>x.htm</a><br>Added."));
  EXPECT_EQ(done.kind, EngineBox::Kind::kSucceeded);
  EXPECT_EQ(done.message, "Article page: x.htm Added.");

  EXPECT_EQ(engine_box("<html><head></head> Error no box").kind, EngineBox::Kind::kNone);
  EXPECT_EQ(text_of_html("<p>a&nbsp;&lt;b&gt;</p>\r\n\t<p>c</p>"), "a <b> c");
}

}  // namespace
}  // namespace orvo::console
