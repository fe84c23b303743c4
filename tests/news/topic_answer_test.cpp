// An article form naming a special topic that is not there is refused
// before anything is stored, with the box that names the topic.
#include <gtest/gtest.h>

#include "news/news_site.h"

namespace orvo::testing {
namespace {

class TopicAnswerTest : public NewsSite {};

TEST_F(TopicAnswerTest, AFormNamingATopicThatIsNotThereIsToldSo) {
  const std::string id = add("writer", "Kept", "body");
  httplib::Params added = article("ADD", "New", "body");
  httplib::Params changed = change(id, "Changed", "body");
  for (httplib::Params* form : {&added, &changed}) {
    form->emplace("SpecialtyNewsID", "99");
    const std::string page = post("writer", *form);
    EXPECT_NE(page.find("The special topic of the article no longer exists."), std::string::npos)
        << page;
    EXPECT_EQ(page.find("The article form is incomplete"), std::string::npos);
    EXPECT_NE(page.find("history.back()"), std::string::npos);
  }
  EXPECT_EQ(db.query("SELECT count(*) FROM News").field(0).integer(), 1);
  EXPECT_EQ(stored(id, "Title").text(), "Kept");
  // An incomplete form is told that first.
  httplib::Params untitled = article("ADD", "", "body");
  untitled.emplace("SpecialtyNewsID", "99");
  EXPECT_NE(post("writer", untitled).find("The article form is incomplete"), std::string::npos);
}

}  // namespace
}  // namespace orvo::testing
