// The kept versions of an article on a real database of either engine:
// numbered per article, listed newest first, read back with their columns,
// pruned to the newest few.
#include "store/revisions.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store {
namespace {

// Runs each test on both engines. The helpers write an article, change it and keep its current
// state as separate steps, so a test decides which states become versions.
class RevisionsTest : public orvo::testing::FreshSchemaTest {
 protected:
  // The title doubles as the file name. ChangedBy and ChangedAt are left out, which is the case of
  // an article nobody has changed yet.
  std::int64_t add(const std::string& title) {
    return db
        ->query(
            "INSERT INTO News (CategoryID, Title, Content, InputDate, FileName, InputUser, "
            "Keyword) VALUES ('1', ?, 'body', '2026-01-01 08:00:00', ?, 'ann', 'a b&c') "
            "RETURNING NewsID",
            {title, title})
        .field(0)
        .integer();
  }
  void change(std::int64_t id, const std::string& title, const std::string& by,
              const std::string& at) {
    db->execute("UPDATE News SET Title = ?, ChangedBy = ?, ChangedAt = ? WHERE NewsID = ?",
                {title, by, at, id});
  }
  // Keeps the version inside a transaction and carries its number out through the captured
  // variable; 0 means there was no such article.
  std::int64_t keep(std::int64_t id) {
    std::int64_t rev = 0;
    db->transaction([&] { rev = revisions::keep_current(*db, id); });
    return rev;
  }
  // Flattens each version to one string, number first, so that order and contents are compared
  // together.
  std::vector<std::string> listed(std::int64_t id) {
    std::vector<std::string> rows;
    for (Cursor c = revisions::newest_first(*db, id); !c.eof(); c.next())
      rows.push_back(c.field("RevNo").text() + " " + c.field("ChangedBy").text() + " " +
                     c.field("ChangedAt").text() + " " + c.field("Title").text());
    return rows;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, RevisionsTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(RevisionsTest, EachArticleCountsItsOwnVersionsNamedByWhoMadeThem) {
  const std::int64_t a = add("Pelican"), b = add("Heron");
  EXPECT_EQ(keep(a), 1);  // never changed: its writer made it when it was written
  change(a, "Albatross", "bob", "2026-01-02 09:30:00");
  EXPECT_EQ(keep(a), 2);
  EXPECT_EQ(keep(b), 1);
  EXPECT_EQ(keep(424242), 0);
  // The first version has no change recorded, so it shows the article's InputUser and InputDate
  // instead.
  EXPECT_EQ(listed(a), (std::vector<std::string>{"2 bob 2026-01-02 09:30:00 Albatross",
                                                 "1 ann 2026-01-01 08:00:00 Pelican"}));
  EXPECT_EQ(listed(b), (std::vector<std::string>{"1 ann 2026-01-01 08:00:00 Heron"}));
}

TEST_P(RevisionsTest, AVersionHoldsTheBodyAndTheOtherColumnsUrlencoded) {
  const std::int64_t id = add("Pelican");
  keep(id);
  Cursor one = revisions::one(*db, id, 1);
  ASSERT_FALSE(one.eof());
  EXPECT_EQ(one.field("Content").text(), "body");
  const std::string fields = one.field("Fields").text();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(fields.rfind("CategoryID=1&sTitle=&", 0), 0u) << fields;
  // The keyword 'a b&c' has its ampersand encoded, so it can't be taken for the separator between
  // columns; the & at both ends of the pattern pins the whole value.
  EXPECT_NE(fields.find("&Keyword=a%20b%26c&"), std::string::npos) << fields;
  EXPECT_NE(fields.find("&InputDate=2026-01-01%2008%3A00%3A00&"), std::string::npos) << fields;
  EXPECT_NE(fields.find("&InputUser=ann&"), std::string::npos) << fields;
  EXPECT_TRUE(revisions::one(*db, id, 2).eof());
}

TEST_P(RevisionsTest, PruningKeepsTheNewest) {
  const std::int64_t id = add("Pelican"), other = add("Heron");
  // Keeping an unchanged article still adds a version, giving numbers 1 to 5. Pruning to three
  // then removes 1 and 2 and returns how many went.
  for (int i = 0; i < 5; ++i) keep(id);
  keep(other);
  EXPECT_EQ(revisions::prune(*db, id, 3), 2);
  EXPECT_EQ(listed(id).size(), 3u);
  EXPECT_EQ(listed(id).front().substr(0, 2), "5 ");
  EXPECT_EQ(listed(id).back().substr(0, 2), "3 ");
  EXPECT_EQ(keep(id), 6);  // numbers go on after the pruned ones
  // Versions 3, 4, 5 and 6 are left here, and a limit of 0 removes all four.
  EXPECT_EQ(revisions::prune(*db, id, 0), 4);
  EXPECT_EQ(revisions::prune(*db, id, -1), 0);
  // The other article's single version survives, as pruning is confined to the id it is given.
  EXPECT_EQ(listed(other).size(), 1u);
}

TEST_P(RevisionsTest, TheSettingSaysHowManyToKeep) {
  // The default of 50 applies both without a Config row and with a row that was inserted without
  // naming RevisionKeep.
  EXPECT_EQ(revisions::keep_setting(*db), 50);  // no settings yet
  db->execute("INSERT INTO Config (STimeOut) VALUES (20)");
  EXPECT_EQ(revisions::keep_setting(*db), 50);
  db->execute("UPDATE Config SET RevisionKeep = 7");
  EXPECT_EQ(revisions::keep_setting(*db), 7);
}

}  // namespace
}  // namespace orvo::store
