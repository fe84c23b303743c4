// Form tokens in the database: a form shown by one server and sent to
// another runs once.
#include "console/frame/shared_form_tokens.h"

#include <gtest/gtest.h>

#include <future>

#include "store/schema.h"
#include "support/site_fixture.h"

namespace orvo::console {
namespace {

using Claim = FormTokens::Claim;

// Two pools on one database file play the two servers. Members are built before the constructor
// body creates the tables, so pools and tokens must not need them yet. Declaration order matters
// too: the folder comes first and is destroyed last, after the pools that use the file in it.
class SharedFormTokensTest : public ::testing::Test {
 protected:
  SharedFormTokensTest() {
    store::Database db = store::Database::open(file, store::Database::Mode::kCreate);
    store::create_schema(db);
  }
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "news.db";
  store::ConnectionPool pool_one{file}, pool_two{file};
  SharedFormTokens one{pool_one}, two{pool_two};
};

TEST_F(SharedFormTokensTest, ATokenOfOneServerRunsOnceOnTheOther) {
  const std::string token = one.issue("s1");
  EXPECT_EQ(two.claim("s2", token).claim, Claim::kUnknown);  // another session's
  ASSERT_EQ(two.claim("s1", token).claim, Claim::kRun);
  // Sent again meanwhile: waits for the run, then names its article.
  auto again = std::async(std::launch::async, [&] { return one.claim("s1", token); });
  // Still waiting after 300 ms shows that the claim blocks while the other server runs the form.
  // The settle that ends the wait goes through the other pool, so the news must travel through the
  // database.
  EXPECT_EQ(again.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  two.settle("s1", token, "42");
  const FormTokens::Claimed claimed = again.get();
  EXPECT_EQ(claimed.claim, Claim::kDone);
  EXPECT_EQ(claimed.news_id, "42");
}

TEST_F(SharedFormTokensTest, AReleasedTokenRunsAgainAndASessionKeepsOnlyItsNewest) {
  const std::string token = one.issue("s");
  ASSERT_EQ(one.claim("s", token).claim, Claim::kRun);
  one.release("s", token);
  EXPECT_EQ(two.claim("s", token).claim, Claim::kRun);
  two.release("s", token);
  const std::string oldest = one.issue("s");
  // With token, oldest and these, the session was given kPerSession + 1 tokens, so token has
  // dropped out and oldest is just inside the limit. Tokens issued by both servers count together.
  for (size_t i = 1; i < FormTokens::kPerSession; ++i) two.issue("s");
  EXPECT_EQ(one.claim("s", oldest).claim, Claim::kRun);
  one.release("s", oldest);
  // One more pushes oldest out: having been claimed and released does not make it any newer.
  two.issue("s");
  EXPECT_EQ(one.claim("s", oldest).claim, Claim::kUnknown);
}

}  // namespace
}  // namespace orvo::console
