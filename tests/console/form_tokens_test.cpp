/*
 * Follows a form token through its life in memory. issue ties it to a session, claim says whether
 * the form may run, and the run ends with settle, which records the article id, or with release.
 * Tokens also end by age and by the number a session holds.
 */
#include "console/frame/form_tokens.h"

#include <gtest/gtest.h>

#include <future>

namespace orvo::console {
namespace {

using Claim = FormTokens::Claim;

TEST(FormTokens, AFormRunsOnceAndThenNamesItsArticle) {
  MemoryFormTokens tokens;
  const std::string token = tokens.issue("s1");
  // Neither failed claim uses the token up: its own session still gets kRun afterwards.
  EXPECT_EQ(tokens.claim("s2", token).claim, Claim::kUnknown);  // another session's
  EXPECT_EQ(tokens.claim("s1", "made-up").claim, Claim::kUnknown);
  EXPECT_EQ(tokens.claim("s1", token).claim, Claim::kRun);
  tokens.settle("s1", token, "42");
  const FormTokens::Claimed again = tokens.claim("s1", token);
  EXPECT_EQ(again.claim, Claim::kDone);
  EXPECT_EQ(again.news_id, "42");
  EXPECT_NE(tokens.issue("s1"), token);
}

// release is for a run that produced no article: the next claim gets kRun again, not kDone.
TEST(FormTokens, AReleasedTokenRunsAgain) {
  MemoryFormTokens tokens;
  const std::string token = tokens.issue("s");
  ASSERT_EQ(tokens.claim("s", token).claim, Claim::kRun);
  tokens.release("s", token);
  EXPECT_EQ(tokens.claim("s", token).claim, Claim::kRun);
}

TEST(FormTokens, ASecondClaimWaitsForTheFirstRun) {
  MemoryFormTokens tokens;
  const std::string token = tokens.issue("s");
  ASSERT_EQ(tokens.claim("s", token).claim, Claim::kRun);
  // The second claim may start before or after settle. Both orders must end in kDone with id 7, so
  // the test needs no sleep.
  auto second = std::async(std::launch::async, [&] { return tokens.claim("s", token); });
  tokens.settle("s", token, "7");
  const FormTokens::Claimed claimed = second.get();
  EXPECT_EQ(claimed.claim, Claim::kDone);
  EXPECT_EQ(claimed.news_id, "7");
}

TEST(FormTokens, TokensExpireAndASessionKeepsOnlyItsNewest) {
  MemoryFormTokens tokens;
  const auto start = MemoryFormTokens::Clock::now();
  tokens.set_now_for_testing(start);
  const std::string old = tokens.issue("s");
  // The clock is moved instead of waiting; a token 25 hours old is no longer known.
  tokens.set_now_for_testing(start + std::chrono::hours(25));
  EXPECT_EQ(tokens.claim("s", old).claim, Claim::kUnknown);

  const std::string first = tokens.issue("s");
  // Counting starts at 1 because first is already issued, so "s" now holds exactly kPerSession
  // live tokens. The token of "t" must neither count towards that limit nor be dropped by it.
  for (size_t i = 1; i < FormTokens::kPerSession; ++i) tokens.issue("s");
  const std::string other = tokens.issue("t");
  tokens.issue("s");  // one more than a session keeps: its oldest goes
  EXPECT_EQ(tokens.claim("s", first).claim, Claim::kUnknown);
  EXPECT_EQ(tokens.claim("t", other).claim, Claim::kRun);
}

}  // namespace
}  // namespace orvo::console
