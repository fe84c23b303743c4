// What pages show, on a real database of either engine: a page's rows come
// back in the order recorded, a rewrite replaces them all, and an older
// database gains the table.
#include "store/page_deps.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store::page_deps {
namespace {

class PageDepsTest : public orvo::testing::FreshSchemaTest {};

INSTANTIATE_TEST_SUITE_P(Engines, PageDepsTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(PageDepsTest, ARewriteReplacesWhatThePageShowedAndLeavesOtherPages) {
  const std::vector<Dep> first = {
      {"list", "kinds=;count=2", "2005-03-01|7"}, {"article", "7"}, {"reviews", "7", "3"}};
  const std::vector<Dep> other = {{"topic", "4"}};
  const std::vector<Dep> second = {{"list", "kinds=;count=2", ""}};
  const struct {
    const char* key;
    std::vector<Dep> deps;
    std::vector<Dep> article_7;  // what article:7 shows afterwards
  } steps[] = {
      {"article:7", first, first},
      {"topic:4", other, first},  // another page's record leaves this one
      {"article:7", second, second},
      {"article:7", {}, {}},
  };
  replace(*db, "topic:4", other);
  for (const auto& s : steps) {
    replace(*db, s.key, s.deps);
    EXPECT_EQ(of_page(*db, "article:7"), s.article_7) << s.key;
    EXPECT_EQ(of_page(*db, "topic:4"), other) << s.key;
  }
}

TEST_P(PageDepsTest, ReplacingInsideAFailedTransactionKeepsTheOldRows) {
  replace(*db, "site-index", {{"list", "a"}});
  EXPECT_THROW(db->transaction([&] {
    replace(*db, "site-index", {{"list", "b"}, {"list", "c"}});
    throw std::runtime_error("the page failed");
  }),
               std::runtime_error);
  EXPECT_EQ(of_page(*db, "site-index"), (std::vector<Dep>{{"list", "a"}}));
}

TEST_P(PageDepsTest, TheSchemaStepGivesAnOlderDatabaseTheTableAndKeepsItsRows) {
  db->execute_script("DROP TABLE PageDeps");
  create_schema(*db);
  replace(*db, "sitemap", {{"list", "x"}});
  create_schema(*db);
  EXPECT_EQ(of_page(*db, "sitemap").size(), 1u);
}

}  // namespace
}  // namespace orvo::store::page_deps
