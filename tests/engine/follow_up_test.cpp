#include "engine/follow_up.h"

#include <gtest/gtest.h>

#include "front/lang.h"
#include "news/list_fixture.h"

namespace orvo::engine {
namespace {

using orvo::testing::ListSite;

class FollowUpTest : public ::testing::Test {
 protected:
  // The follow-up texts for a request with `name` and `id`, the stored values ordinary
  // unless given.
  FollowUp built(const std::string& name, const std::string& id,
                 const std::string& file_name = "093005") {
    run = site.request({{"CategoryName", name}, {"CategoryID", id}});
    ctx = std::make_unique<Context>(run->objects());
    ctx->database = store::Database::open(site.db_file());
    ctx->language = "en";
    news::NewsForm form;
    form.category_path = "sports";
    form.parent_category = "3";
    form.folder_path = "news/sports/";
    form.date_path = "20050301";
    form.file_name = file_name;
    form.ext = "htm";
    return build_follow_up(*ctx, form);
  }
  std::string keep_adding(const std::string& query) {
    return "<input type=\"button\" value=\"" + lang(*ctx, "NewsSave_News_KeepAdd") +
           "\" class=button80 onclick=\"window.location='NewsAdd.asp?" + query + "'\">";
  }
  std::string site_index(const std::string& query) {
    return "<input type=\"button\" value=\"" + lang(*ctx, "newsmanage_UpdateIndex") +
           "\" class=button80 onclick=\"window.location='NewsSave.asp?result=upindex&" + query +
           "'\">";
  }

  // Members are destroyed in reverse order: the context goes before the run whose objects it was
  // made from, and the run before the site.
  ListSite site;
  std::unique_ptr<orvo::testing::RequestRun> run;
  std::unique_ptr<Context> ctx;
};

TEST_F(FollowUpTest, RequestValuesAreEscapedForTheButtonsTheyLandIn) {
  const struct {
    std::string name, id;
    std::string name_out, id_out;
  } cases[] = {
      {"体育 新闻, 国内", "3,17", "体育 新闻, 国内", "3,17"},  // as typed
      {"\"><img src=x onerror=alert(1)>", "3,17", "%22%3E%3Cimg src%3Dx onerror%3Dalert(1)%3E",
       "3,17"},
      {"x';alert(1);'", "3,17';alert(1)//\\", "x%27;alert(1);%27", "3,17%27;alert(1)//%5C"},
      {"a&result=exe&exe=del&DelID=1", "3,17", "a%26result%3Dexe%26exe%3Ddel%26DelID%3D1", "3,17"},
      {"100%+1#top", "3,17", "100%25%2B1%23top", "3,17"},
      {"a\xE2\x80\xA8"
       "b",
       "3,17", "a\\u2028b", "3,17"},
  };
  for (const auto& c : cases) {
    const FollowUp b = built(c.name, c.id);
    EXPECT_EQ(b.keep_adding, keep_adding("CategoryName=" + c.name_out + "&CategoryID=" + c.id_out))
        << c.name;
    const std::string query = "CategoryPath=sports&CategoryName=" + c.name_out +
                              "&CategoryID=" + c.id_out + "&UpParentCategoryID=3";
    EXPECT_EQ(b.category_query, query) << c.name;
    EXPECT_EQ(b.site_index, site_index(query)) << c.name;
    EXPECT_NE(b.back_to_list.find("NewsManage.asp?CategoryName=" + c.name_out +
                                  "&CategoryID=" + c.id_out + "'\">"),
              std::string::npos)
        << b.back_to_list;
  }
}

TEST_F(FollowUpTest, TheArticleLinkIsEscapedAsAnAddressAndAsText) {
  const std::string ordinary = built("Sports", "3,17").file_link;
  EXPECT_NE(ordinary.find("<a href='http://news.example/news/sports/20050301/093005.htm' "
                          "target=_blank>093005.htm</a><br>"),
            std::string::npos)
      << ordinary;
  // The same name is escaped twice in different ways: in the address ' is %27 and # is %23, in the
  // visible text ' is &#39; and # stays.
  const std::string crafted = built("Sports", "3,17", "a'><b>#1").file_link;
  EXPECT_NE(crafted.find("<a href='http://news.example/news/sports/20050301/"
                         "a%27%3E%3Cb%3E%231.htm' target=_blank>a&#39;&gt;&lt;b&gt;#1.htm</a>"),
            std::string::npos)
      << crafted;
}

}  // namespace
}  // namespace orvo::engine
