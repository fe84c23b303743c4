// The checks of the topics page: a topic category's folder and extension,
// and a topic as its form sends it to the administration page.
#include "console/topics/topic_form.h"

#include <gtest/gtest.h>

#include "console/topics/topic_categories.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

using Problems = std::map<std::string, std::string>;

// GoogleTest builds a new fixture object for each test, so the constructor's rows are inserted
// again before each one and a test may add or delete rows freely.
class TopicChecks : public ::testing::Test {
 protected:
  TopicChecks() {
    // Sports is a child of news. The pair lets the cases tell a top-level folder, which a topic
    // category may not reuse, from a nested one, which it may.
    site.db().execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath) VALUES "
        "(1, '0', 'news'), (2, '1', 'sports')");
    // Category 2 has a slash in its folder, so topics sent under it are refused. It also holds no
    // topic, which the deletion test relies on.
    site.db().execute(
        "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES "
        "(1, 'topics', 'htm'), (2, 'bad/folder', 'htm')");
    // The one stored topic serves three tests: its file name is the taken one, its ID 5 is the
    // topic being changed, and it keeps category 1 from being deleted.
    site.db().execute(
        "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, Title, FileName, Content) "
        "VALUES (5, 1, 'Floods', 'floods', 'x')");
  }
  testing::SiteFixture site;
};

// An empty ID stands for a new category and a filled one for a change, which is why "topics" is
// refused in one row and passes for category 1. "ADMIN" is refused although the rows inserted here
// hold no such folder.
TEST_F(TopicChecks, ATopicCategoryNeedsAFreePlainFolderAndAPlainExtension) {
  const struct {
    TopicCategory form;
    Problems expected;
  } cases[] = {
      {{"", "special", "html"}, {}},
      {{"1", "topics", "htm"}, {}},  // its own folder
      {{"", "sports", "htm"}, {}},   // a sub-category's folder lies elsewhere
      {{"", "", "htm"}, {{"SpecialtyPath", "CatFolderNotPlain"}}},
      {{"", "..", "htm"}, {{"SpecialtyPath", "CatFolderNotPlain"}}},
      {{"", "a/b", "htm"}, {{"SpecialtyPath", "CatFolderNotPlain"}}},
      {{"", "topics", "htm"}, {{"SpecialtyPath", "TopicFolderTaken"}}},
      {{"", "news", "htm"}, {{"SpecialtyPath", "TopicFolderTaken"}}},
      {{"", "ADMIN", "htm"}, {{"SpecialtyPath", "TopicFolderTaken"}}},
      {{"", "x", ""}, {{"FileExt", "CatExtNotPlain"}}},
      {{"", "x", "h\\tm"}, {{"FileExt", "CatExtNotPlain"}}},
      {{"9", "x", "htm"}, {{"SpecialtyID", "TopicCatGone"}}},
      {{"one", "x", "htm"}, {{"SpecialtyID", "TopicCatGone"}}},
  };
  // Whole maps are compared, so a case also fails when a second problem is reported beside the
  // expected one.
  for (const auto& c : cases)
    EXPECT_EQ(check_topic_category(site.db(), c.form), c.expected)
        << c.form.id << " " << c.form.path << " " << c.form.ext;
}

// The form's values are category, topic ID, title, file name and template. The topic ID is empty
// throughout, which makes each row a new topic.
TEST_F(TopicChecks, ANewTopicNeedsATitleATemplateAndAFreePlainFileName) {
  const struct {
    TopicForm form;
    Problems expected;
  } cases[] = {
      {{"1", "", "Fires", "fires", "<h1>x</h1>"}, {}},
      {{"1", "", "Fires", "floods", "t"}, {{"FileName", "TopicFileTaken"}}},
      {{"1", "", "Fires", "", "t"}, {{"FileName", "TopicFileNotPlain"}}},
      {{"1", "", "Fires", "../x", "t"}, {{"FileName", "TopicFileNotPlain"}}},
      {{"1", "", "Fires", ".", "t"}, {{"FileName", "TopicFileNotPlain"}}},
      {{"1", "", " ", "fires", "t"}, {{"Title", "TopicTitleMissing"}}},
      {{"1", "", "Fires", "fires", "\n"}, {{"ReviewTemplet", "TopicTempletMissing"}}},
      {{"2", "", "Fires", "fires", "t"}, {{"SpecialtyID", "TopicCatGone"}}},  // folder not plain
      {{"7", "", "Fires", "fires", "t"}, {{"SpecialtyID", "TopicCatGone"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_topic(site.db(), c.form), c.expected)
        << c.form.title << " " << c.form.file_name;
}

// With topic ID 5 the name "floods" passes, though a new topic may not take it. "rain" is free,
// yet refused, because a stored topic's name is fixed.
TEST_F(TopicChecks, AChangeKeepsTheStoredCategoryAndFileName) {
  const struct {
    TopicForm form;
    Problems expected;
  } cases[] = {
      {{"1", "5", "Floods 2", "floods", "t"}, {}},
      {{"1", "5", "Floods 2", "rain", "t"}, {{"FileName", "TopicFileFixed"}}},
      {{"1", "6", "Floods 2", "floods", "t"}, {{"SpecialtyNewsID", "TopicGone"}}},
      {{"1", "x", "Floods 2", "floods", "t"}, {{"SpecialtyNewsID", "TopicGone"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_topic(site.db(), c.form), c.expected)
        << c.form.topic_id << " " << c.form.file_name;
  // Category 3 has a plain folder, so the refusal comes from the topic belonging to category 1. An
  // unknown category would be reported under SpecialtyID instead.
  site.db().execute(
      "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath) VALUES (3, 'more')");
  // Sent under another category, its page would land in another folder.
  EXPECT_EQ(check_topic(site.db(), {"3", "5", "Floods", "floods", "t"}),
            (Problems{{"SpecialtyNewsID", "TopicGone"}}));
}

TEST_F(TopicChecks, ACategoryWithTopicsIsNotDeleted) {
  EXPECT_EQ(topic_count(site.db(), "1"), 1);
  EXPECT_FALSE(delete_topic_category(site.db(), "1"));
  EXPECT_TRUE(delete_topic_category(site.db(), "2"));
  // The first call removed the row, so false also means that there was nothing to delete.
  EXPECT_FALSE(delete_topic_category(site.db(), "2"));
  // Two categories less the deleted one leaves one: the refused deletion kept its row.
  EXPECT_EQ(topic_categories(site.db()).size(), 1u);
}

}  // namespace
}  // namespace orvo::console
