// A newcomer's first article on the demo site, over the real HTTP host: what
// the editor posts with placements ticked reaches the home page once the site
// index is refreshed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "base/clock.h"
#include "support/served_instance.h"
#include "support/site_fixture.h"

namespace orvo::app {
namespace {

using orvo::testing::read_file;

// `init --demo` in a temporary folder, served on 127.0.0.1 at a free port.
class DemoHost {
 public:
  DemoHost()
      : served_({.admin_password = "admin password",
                 .demo = true,
                 .site_pages = false,
                 .clock = &clock_}) {}

  httplib::Client client() const { return served_.client(); }
  std::string home() const { return read_file(served_.paths().site_root / "index.htm"); }

  // The session cookie of a fresh log-in as admin.
  std::string log_in() const { return served_.log_in("admin", "admin password"); }

  // One request of the administration page; its result page.
  std::string post(const std::string& cookie, const httplib::Params& form) const {
    auto res = client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, form);
    return res ? res->body : "no answer";
  }

 private:
  FixedClock clock_{LocalTime{2027, 1, 10, 9, 0, 0}};
  orvo::testing::ServedInstance served_;
};

std::string headlines(const std::string& home) {
  const size_t from = home.find("id=\"headlines\"");
  return from == std::string::npos ? "" : home.substr(from, home.find("</ul>", from) - from);
}

httplib::Params article(const std::string& title, std::initializer_list<const char*> placements) {
  httplib::Params form{{"result", "ADD"}, {"CategoryID", "1"},         {"CategoryName", "News"},
                       {"Title", title},  {"Content", "<p>Body.</p>"}, {"Auditing", "-1"}};
  // One field per ticked check box, as the editor's form sends them.
  for (const char* p : placements) form.emplace("NewsRate", p);
  return form;
}

TEST(DemoPublish, AnArticleWithPlacementOneIsOnTheHomePageAfterRefreshingTheSiteIndex) {
  const DemoHost demo;
  const std::string cookie = demo.log_in();
  const std::string on_home = "Harbour ferry runs again", elsewhere = "Library opening hours";
  for (const auto& [form, title] :
       {std::pair{article(on_home, {"1", "3"}), on_home}, {article(elsewhere, {"2"}), elsewhere}})
    ASSERT_NE(demo.post(cookie, form).find("The article has been added."), std::string::npos)
        << title;
  EXPECT_EQ(demo.home().find(on_home), std::string::npos);  // adding alone leaves the home page

  const std::string box =
      demo.post(cookie, {{"result", "upindex"}, {"CategoryID", "1"}, {"CategoryName", "News"}});
  EXPECT_NE(box.find("The site index page has been refreshed."), std::string::npos) << box;
  const std::string list = headlines(demo.home());
  EXPECT_NE(list.find(on_home), std::string::npos) << list;
  EXPECT_EQ(list.find(elsewhere), std::string::npos) << list;
  EXPECT_NE(list.find("Stadium roof to be finished by spring"), std::string::npos) << list;
}

}  // namespace
}  // namespace orvo::app
