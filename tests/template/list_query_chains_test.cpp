// A list of a category with its sub-categories is read chain by chain; it
// must hold exactly the rows one range over all the chains gives, in the
// same order, whatever the count, the order and the other conditions.
#include <gtest/gtest.h>

#include "template/list_query.h"
#include "template/template_fixture.h"

namespace orvo::tmpl {
namespace {

using orvo::testing::TemplateSite;
using store::Value;

// Reads the Title column row by row, so the vector keeps the order of the rows and a wrong order
// fails a comparison as surely as a missing row.
std::vector<std::string> titles(store::Database& db, const std::string& sql,
                                const store::Params& params) {
  std::vector<std::string> out;
  for (store::Cursor c = db.query(sql, params); !c.eof(); c.next())
    out.push_back(c.field("Title").text());
  return out;
}

class ListQueryChainsTest : public ::testing::Test {
 protected:
  ListQueryChainsTest() {
    // Chains below 3, beside it ("31", "3+x" and "3-1" sort near "3," but are
    // not below 3), and "3," itself; equal dates and clicks, so that the
    // NewsID decides.
    const char* chains[] = {"3", "3,17", "3,17,42", "31", "3+x", "3-1", "3,", "3,17"};
    // Each column cycles with its own length, so the conditions cut across the chains. Dates
    // repeat after 15 rows and clicks after 9: rows 0 and 15 both get 2005-03-01 00:00:00.
    for (int i = 0; i < 64; ++i) {
      char date[32];
      std::snprintf(date, sizeof date, "2005-03-%02d 0%d:00:00", 1 + i % 5, i % 3);
      site.add({.chain = chains[i % 8],
                .title = "t" + std::to_string(i),
                .date = date,
                .file_name = "0930" + std::to_string(10 + i),
                .page = 1 + i % 3,
                .click = i * 7 % 9,
                .approved = i % 11 != 0,
                .rate = i % 2 ? "2" : "1"});
    }
  }
  TemplateSite site;
};

TEST_F(ListQueryChainsTest, ChainByChainListsWhatOneRangeLists) {
  auto run = site.request({});
  front::Context ctx(run->objects());
  ctx.database = store::Database::open(site.db_file());
  const struct {
    const char* kinds;
    long page;
    const char* block;
    const char* override_chain;
  } cases[] = {
      {"udlNews", 0, "", ""},     {"udlNews|hotnews", 0, "", ""}, {"udlNews|cindex", 0, "", ""},
      {"", 0, "3", ""},           {"hotnews", 0, "3", ""},        {"", 2, "3", ""},
      {"hotnews", 2, "17", ""},   {"udlNews", -1, "", "3"},       {"udlNews|hotnews", 1, "", "3"},
      {"udlNews", 0, "", "3,17"},
  };
  int compared = 0;
  for (const auto& c : cases)
    for (long limit : {0L, 1L, 2L, 5L, 13L, 100L}) {
      ListSpec spec;
      spec.kinds = c.kinds;
      spec.page = c.page;
      spec.block_category = c.block;
      spec.override_chain = c.override_chain;
      spec.current_chain = "3";
      spec.limit = limit;
      const ListQuery q = build_list_query(ctx.desk(), spec);
      ASSERT_NE(q.sql.find("chains"), std::string::npos) << c.kinds << " " << c.block;

      const std::string chain = *c.block == 0     ? *c.override_chain ? c.override_chain : "3"
                                : *c.block == '3' ? "3"
                                                  : "3,17";
      const std::string kinds = c.kinds;
      std::string sql =
          "SELECT Title FROM News WHERE Auditing <> 0 AND (CategoryID = ? OR (CategoryID >= ? AND "
          "CategoryID < ?))";
      store::Params params = {chain, chain + ",", chain + "-"};
      if (c.page > 0) sql += " AND PageNo = ?", params.emplace_back(static_cast<int>(c.page));
      if (kinds.find("cindex") != std::string::npos)
        sql += " AND " + ctx.db().dialect().position("NewsRate", "'2'") + " > 0";
      sql += kinds.find("hotnews") != std::string::npos ? " ORDER BY Click DESC, NewsID DESC"
                                                        : " ORDER BY InputDate DESC, NewsID DESC";
      sql += " LIMIT ?";
      params.emplace_back(static_cast<std::int64_t>(limit));
      const std::vector<std::string> expected = titles(ctx.db(), sql, params);
      EXPECT_EQ(titles(ctx.db(), q.sql, q.params), expected)
          << c.kinds << " page " << c.page << " block " << c.block << " limit " << limit;
      compared += static_cast<int>(expected.size());
    }
  EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace orvo::tmpl
