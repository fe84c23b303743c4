// A stored list's text reads back as the same selection, and a row is on a
// list when the list selects it and it sorts at or before the list's last
// row: each engine judges it as its own ORDER BY does.
#include "store/list_membership.h"

#include <gtest/gtest.h>

#include "support/schema_fixture.h"

namespace orvo::store::list_membership {
namespace {

using article_lists::Chain;
using article_lists::Kind;
using article_lists::Selection;

// The selections are compared through their texts, so a field that the text dropped would go
// unnoticed; the keywords are therefore also compared directly.
TEST(ListMembershipText, EverySelectionReadsBackAsItself) {
  Selection plain;
  Selection full;
  full.chain = Chain{"3,17", true};
  full.page = 4;
  full.kinds = {{Kind::kPicture, ""}, {Kind::kTopic, "12"}, {Kind::kSiteRate, ""}};
  // The first keyword holds characters the text is itself built with, such as the semicolon
  // between fields and the equals sign after a name. It survives only if they are escaped on
  // writing and restored on reading.
  full.keywords = {"a;b=c|d%", "derby"};
  full.date_parts = {{DatePart::kYear, 2005}, {DatePart::kMinute, 7}};
  full.from = "2005-01-01 00:00:00";
  full.until = {"2005-12-31 23:59:59"};
  full.by_clicks = true;
  full.limit = 10;
  for (const Selection& s : {plain, full}) {
    const ListText t = text(s);
    const std::optional<Selection> back = parse(t.head, t.body);
    ASSERT_TRUE(back) << t.head << " " << t.body;
    EXPECT_EQ(text(*back).head, t.head);
    EXPECT_EQ(text(*back).body, t.body);
    EXPECT_EQ(back->keywords, s.keywords);
  }
  EXPECT_EQ(text(full).head, head_of("3,17", true, 4));
  // A selection whose chain was never set shares the head of "*" on page 0.
  EXPECT_EQ(text(plain).head, head_of("*", false, 0));
  EXPECT_EQ(related_words(related_text({"x|y", "z"})), (std::vector<std::string>{"x|y", "z"}));
}

// Each row spoils one thing: the head's form, a missing n field, a field too many, an unknown
// kind, a broken percent escape. Where the body is the spoiled part the head stays good, so only
// the body can cause the refusal.
TEST(ListMembershipText, ATextOfAnotherMakeReadsAsNone) {
  const ListText good = text(Selection{});
  for (const auto& [head, body] : std::vector<std::pair<std::string, std::string>>{
           {"c=3", good.body},
           {good.head, "k=;kw=;d=;f=;u=;o=d"},
           {good.head, good.body + ";x=1"},
           {good.head, "k=nosuchkind;kw=;d=;f=;u=;o=d;n=5"},
           {good.head, "k=;kw=%zz;d=;f=;u=;o=d;n=5"},
       })
    EXPECT_FALSE(parse(head, body)) << head << " / " << body;
}

class ListMembershipTest : public orvo::testing::FreshSchemaTest {
 protected:
  // Each row gets a file name of its own from the counter, f1, f2 and so on, while DatePath stays
  // the same whatever the date.
  std::int64_t add(const std::string& chain, const std::string& date, int clicks, bool approved) {
    return db
        ->query(
            "INSERT INTO News (CategoryID, Title, InputDate, FileName, DatePath, Click, Auditing) "
            "VALUES (?, 't', ?, ?, '20050301', ?, ?) RETURNING NewsID",
            {chain, date, "f" + std::to_string(++files_), clicks, Value::yes_no(approved)})
        .field(0)
        .integer();
  }
  int files_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, ListMembershipTest,
                         ::testing::Values(EngineKind::kSqlite, EngineKind::kPostgres),
                         orvo::testing::EngineName());

TEST_P(ListMembershipTest, ARowIsOnAListItSelectsAndSortsOnto) {
  const std::int64_t last = add("3,17", "2005-03-02 00:00:00", 5, true);
  const std::int64_t newer = add("3,17", "2005-03-03 00:00:00", 1, true);
  const std::int64_t older = add("3,17", "2005-03-01 00:00:00", 9, true);
  const std::int64_t elsewhere = add("8", "2005-03-09 00:00:00", 1, true);
  const std::int64_t waiting = add("3,17", "2005-03-09 00:00:00", 1, false);
  Selection by_date;
  by_date.chain = Chain{"3", true};
  Selection by_clicks = by_date;
  by_clicks.by_clicks = true;
  // A cutoff pairs the last row's sort value with its id, so that rows with equal dates or clicks
  // can still be placed before or after it.
  const std::string date_cut = cutoff("2005-03-02 00:00:00", std::to_string(last));
  const std::string click_cut = cutoff("5", std::to_string(last));
  // The empty cutoff of the second list means no last row: anything the list selects is on it,
  // even the oldest row.
  const std::vector<Stored> lists = {
      {by_date, {}, date_cut}, {by_date, {}, ""}, {by_clicks, {}, click_cut}};
  // The newer row is off the click list because its 1 click sorts below the cutoff's 5, and the
  // older one is on it with 9. The last two have the latest date, so by date they would come
  // first; only the chain 8 and the missing approval keep them off.
  const struct {
    std::int64_t id;
    std::vector<bool> on;
  } cases[] = {
      {last, {true, true, true}},       {newer, {true, true, false}},
      {older, {false, true, true}},     {elsewhere, {false, false, false}},
      {waiting, {false, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(on_lists(*db, c.id, lists), c.on) << c.id;
}

}  // namespace
}  // namespace orvo::store::list_membership
