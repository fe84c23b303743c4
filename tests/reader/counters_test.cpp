// The counter scripts of article pages over HTTP.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <set>
#include <thread>
#include <vector>

#include "reader/reader_site.h"

namespace orvo::testing {
namespace {

// Reads the stored count rather than a script's answer, so a test can tell a view that was added
// from a number that was only written.
long long clicks(const ReaderSite& site, long long id) {
  return site.db().query("SELECT Click FROM News WHERE NewsID = ?", {id}).field(0).integer();
}

// The number a counter script writes; -1 for anything else.
long long written(const std::string& script) {
  // The whole script must match, final newline included; without a match n keeps its -1.
  long long n = -1;
  RE2::FullMatch(script, R"re(document\.write\("(\d+)"\);\n)re", &n);
  return n;
}

TEST(Counters, ConcurrentViewsFromEightThreadsAreEachCountedOnce) {
  ReaderSite site;
  const long long before = clicks(site, 1);
  constexpr int kThreads = 8, kEach = 25;
  // The outer vector has its full size before the threads start, and each thread appends only to
  // its own list, so no lock is needed.
  std::vector<std::vector<long long>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        seen[t].push_back(written(site.get("/ClickCount.asp?NewsID=1")->body));
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(clicks(site, 1), before + kThreads * kEach);
  // Each view read back its own count: every number from before + 1 on, once.
  std::set<long long> numbers;
  // The set drops duplicates. 200 different numbers with before + 1 as the lowest and before + 200
  // as the highest must be that whole range, so two views that read the same count would fail
  // here. So would a -1 from a bad script.
  for (const auto& list : seen) numbers.insert(list.begin(), list.end());
  EXPECT_EQ(numbers.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(*numbers.begin(), before + 1);
  EXPECT_EQ(*numbers.rbegin(), before + kThreads * kEach);
}

TEST(Counters, ShowAndTheReviewCountWriteWithoutAddingAndNothingIsCached) {
  ReaderSite site;
  const long long before = clicks(site, 1);
  const auto shown = site.get("/ClickCount.asp?action=Show&NewsID=1");
  ASSERT_TRUE(shown);
  EXPECT_EQ(written(shown->body), before);
  EXPECT_EQ(shown->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(shown->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(clicks(site, 1), before);
  // An empty script would give -1, so 0 is a count that was really written.
  EXPECT_EQ(written(site.get("/ReviewCount.asp?NewsID=1")->body), 0);
}

TEST(Counters, AnUnknownOrMalformedIdGivesAnEmptyScript) {
  ReaderSite site;
  // The list mixes a well-formed id without an article (99999), numbers that are not plain digits
  // (1e3, 1.5), text after a digit, and a value too large for 64 bits.
  for (const std::string id :
       {"", "x", "0", "-1", "99999", "1e3", "1%20OR%201=1", "1.5", "99999999999999999999"}) {
    for (const std::string script :
         {"/ClickCount.asp?NewsID=", "/ClickCount.asp?action=Show&NewsID=",
          "/ReviewCount.asp?NewsID="}) {
      const auto res = site.get(script + id);
      ASSERT_TRUE(res) << script << id;
      EXPECT_EQ(res->status, 200) << script << id;
      EXPECT_EQ(res->body, "") << script << id;
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    }
  }
}

TEST(Counters, TheSiteMayCountOneViewPerAddressAndArticleAMinute) {
  ReaderSite site;
  const long long before = clicks(site, 1);
  // Yes is stored as -1, as in Auditing.
  site.db().execute("UPDATE Config SET ClickOnce = -1");
  EXPECT_EQ(written(site.get("/ClickCount.asp?NewsID=1")->body), before + 1);
  // The clock has not been moved, so this view falls in the same minute: the script still writes
  // the current count but adds nothing.
  EXPECT_EQ(written(site.get("/ClickCount.asp?NewsID=1")->body), before + 1);
  const long long other = clicks(site, 2);
  EXPECT_EQ(written(site.get("/ClickCount.asp?NewsID=2")->body), other + 1)
      << "another article counts on its own";
  EXPECT_EQ(clicks(site, 1), before + 1);
}

TEST(Counters, BehindATrustedProxyEachReaderIsCountedOnce) {
  // Every request of the test comes from 127.0.0.1. Listing that peer makes X-Forwarded-For name
  // the reader, so one connection address can stand for several readers.
  ReaderSite site({"127.0.0.1"});
  site.db().execute("UPDATE Config SET ClickOnce = -1");
  const long long before = clicks(site, 1);
  const auto view = [&](const char* reader) {
    return written(site.get("/ClickCount.asp?NewsID=1", {{"X-Forwarded-For", reader}})->body);
  };
  EXPECT_EQ(view("198.51.100.1"), before + 1);
  EXPECT_EQ(view("198.51.100.2"), before + 2);
  // A repeated reader gets the count as it is now, before + 2, not the before + 1 of the first
  // visit.
  EXPECT_EQ(view("198.51.100.1"), before + 2);
}

TEST(Counters, AnUnapprovedArticleIsCountedAndShownAsOneThatDoesNotExist) {
  ReaderSite site;
  const long long hidden =
      site.add_article("1", "Not yet", "<p>x</p>", "2026-12-01 10:00:00", false);
  // A count other than zero makes any change visible: 7 must survive the requests below, and the
  // first view after approval must give 8.
  site.db().execute("UPDATE News SET Click = 7 WHERE NewsID = ?", {hidden});
  const std::string id = std::to_string(hidden);
  for (const std::string script :
       {"/ClickCount.asp?NewsID=", "/ClickCount.asp?action=Show&NewsID="}) {
    const auto res = site.get(script + id);
    ASSERT_TRUE(res) << script;
    EXPECT_EQ(res->status, 200) << script;
    EXPECT_EQ(res->body, "") << script;
  }
  EXPECT_EQ(clicks(site, hidden), 7);
  // Once approved, it counts.
  site.db().execute("UPDATE News SET Auditing = -1 WHERE NewsID = ?", {hidden});
  EXPECT_EQ(written(site.get("/ClickCount.asp?NewsID=" + id)->body), 8);
}

}  // namespace
}  // namespace orvo::testing
