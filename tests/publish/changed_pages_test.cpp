// Which pages a change of an article puts in the publish queue: those that
// show it as it was, those whose lists it now sorts onto, and no others.
#include "publish/changed_pages.h"

#include <gtest/gtest.h>

#include <set>

#include "pages/category_pages.h"
#include "pages/page_fixture.h"

namespace orvo::publish {
namespace {

using orvo::testing::PageSite;

// Writes an index page and an article page before each test, so that there are lists for a later
// change to be judged against.
class ChangedPagesTest : public ::testing::Test {
 protected:
  // The index page of sports lists its two newest; the one of news its
  // single newest of every sub-category.
  ChangedPagesTest() {
    // The rising dates put newest and middle on the two-entry sports list and leave old off it. Of
    // the three, newest alone has the keyword derby, the word that old's related list looks for.
    old_ = site.add_news("old", "", "2005-03-01 00:00:00", "3,17", true, "1");
    middle_ = site.add_news("middle", "", "2005-03-02 00:00:00", "3,17", true, "2");
    newest_ = site.add_news("newest", "derby", "2005-03-03 00:00:00", "3,17", true, "3");
    auto page = site.page();
    pages::crcategoryindex(page.desk(),
                           {"[qx:loop qx:newscount=2][qx:title][/qx:loop]", "news/sports/",
                            "sports", "htm", "Index", 0},
                           "3,17");
    pages::Article article =
        PageSite::article("body", "[qx:correlation qx:newscount=1][qx:title][/qx:correlation]");
    article.news_id = std::to_string(old_);
    article.keywords = "derby";
    pages::pagination(page.desk(), article, "htm", false);
    EXPECT_EQ(page.errors(), "");
    // Whatever the set-up itself queued is cleared, so the tests see just the keys of their own
    // changes.
    site.db().execute("DELETE FROM PublishQueue");
  }

  // Reads the queue and empties it, so each call gives the keys queued since the call before.
  std::set<std::string> queued() {
    std::set<std::string> keys;
    for (store::Cursor c = site.db().query("SELECT PageKey FROM PublishQueue"); !c.eof(); c.next())
      keys.insert(c.field(0).text());
    site.db().execute("DELETE FROM PublishQueue");
    return keys;
  }

  std::set<std::string> after_add(const std::string& date, const std::string& keyword) {
    store::Database& db = site.db();
    db.transaction([&] {
      // The change is set up before the row exists, from the category chain alone, and gets the id
      // once the article is stored. One transaction covers both, so the row and its queue entries
      // are kept or undone together.
      const ArticleChange change = ArticleChange::adding(db, "3,17");
      const long id = site.add_news("added", keyword, date, "3,17", true, "9");
      change.enqueue(db, id);
    });
    return queued();
  }

  std::set<std::string> after(long id, const std::string& sql) {
    store::Database& db = site.db();
    db.transaction([&] {
      // Has to come before the statement: it stands for the article as it was, which can no longer
      // be read after a DELETE.
      const ArticleChange change(db, id);
      db.execute(sql, {id});
      change.enqueue(db, id);
    });
    return queued();
  }

  PageSite site;
  long old_ = 0, middle_ = 0, newest_ = 0;
};

constexpr const char* kSportsIndex = "category:3,17:0";

TEST_F(ChangedPagesTest, AnAddRewritesTheListsItSortsOntoAndNoOthers) {
  const std::set<std::string> newer = after_add("2005-03-04 00:00:00", "");
  EXPECT_TRUE(newer.contains(kSportsIndex));
  EXPECT_FALSE(newer.contains("article:" + std::to_string(old_))) << "no related word";
  EXPECT_TRUE(newer.contains("site-feed"));
  EXPECT_TRUE(newer.contains("sitemap"));

  const std::set<std::string> older = after_add("2005-02-01 00:00:00", "");
  EXPECT_FALSE(older.contains(kSportsIndex)) << "older than the list's last one";
  EXPECT_EQ(older.size(), newer.size() - 1);
}

TEST_F(ChangedPagesTest, AnAddWithTheWordsOfARelatedListRewritesThePageOfThatList) {
  const std::set<std::string> keys = after_add("2005-03-05 00:00:00", "derby match");
  EXPECT_TRUE(keys.contains("article:" + std::to_string(old_)));
}

TEST_F(ChangedPagesTest, AChangeRewritesThePagesThatShowTheArticleAsItWas) {
  struct Case {
    const char* what;
    long article;
    const char* sql;
    bool index_rewritten;
  } cases[] = {
      {"a title on the list", middle_, "UPDATE News SET Title = 'renamed' WHERE NewsID = ?", true},
      {"a title not on the list", old_, "UPDATE News SET Title = 'renamed' WHERE NewsID = ?",
       false},
      {"withdrawn from the list", newest_, "UPDATE News SET Auditing = 0 WHERE NewsID = ?", true},
      {"deleted from the list", middle_, "DELETE FROM News WHERE NewsID = ?", true},
  };
  // The cases share one database and run in order, so deleting middle has to come after renaming
  // it. No page is written in between, so the lists on the pages stay as the constructor left
  // them.
  for (const Case& c : cases) {
    const std::set<std::string> keys = after(c.article, c.sql);
    EXPECT_EQ(keys.contains(kSportsIndex), c.index_rewritten) << c.what;
  }
}

TEST_F(ChangedPagesTest, AnArticleMadeNewerJoinsAListItWasNotOn) {
  // The article moves from 1 March to 9 March, past middle's 2 March, the oldest date on the
  // sports list.
  const std::set<std::string> keys =
      after(old_, "UPDATE News SET InputDate = '2005-03-09 00:00:00' WHERE NewsID = ?");
  EXPECT_TRUE(keys.contains(kSportsIndex));
}

}  // namespace
}  // namespace orvo::publish
