// An ADD that carries `DraftID` publishes that draft: once, in the ADD's own
// transaction; another's draft only for a holder of the keys to add and to
// approve, one's own as any ADD of one's (approved only with the key).
#include <gtest/gtest.h>

#include <thread>

#include "news/news_site.h"
#include "store/drafts.h"

namespace orvo::testing {
namespace {

namespace drafts = store::drafts;

// The tests look for this text to tell an ADD that went through from a refused one. Checks that it
// is absent would also hold if the page's wording changed, so they stand beside a count of the
// stored articles.
constexpr const char* kAdded = "The article has been added.";

// Drafts are put straight into the store, while publishing goes through the posted form, so the
// tests exercise the ADD itself and then read the result back from the tables.
class DraftPublishTest : public NewsSite {
 protected:
  std::int64_t draft(const std::string& title) {
    // The draft belongs to "writer". Its time, 09:00:00, differs from the 09:30:05 expected in
    // ChangedAt, so a time copied from the draft would show.
    return drafts::create(db, {"3,17", title, "Title=" + title}, "writer", "2004-03-05 09:00:00");
  }
  // The form asks for approval whoever posts it; whether the stored article is approved then
  // depends on the user's keys alone.
  httplib::Params publishing(std::int64_t id, const std::string& title) {
    httplib::Params p = article("ADD", title, "<p>body</p>");
    p.emplace("DraftID", std::to_string(id));
    p.emplace("Auditing", "Yes");
    return p;
  }
  long long articles(const std::string& title) {
    // Counts by title, so each draft in a test needs a title of its own.
    return db.query("SELECT count(*) FROM News WHERE Title = ?", {title}).field(0).integer();
  }
};

TEST_F(DraftPublishTest, ADraftPublishedTwiceGivesOneArticle) {
  const std::int64_t id = draft("Once only");
  const std::string first = post("approver", publishing(id, "Once only"));
  EXPECT_NE(first.find(kAdded), std::string::npos) << first;
  // The same user posts the same form again, so only the state of the draft can be the ground for
  // refusing it.
  const std::string again = post("approver", publishing(id, "Once only"));
  EXPECT_EQ(again.find(kAdded), std::string::npos) << again;
  EXPECT_NE(again.find("is published already"), std::string::npos) << again;
  EXPECT_EQ(articles("Once only"), 1);
  const std::optional<drafts::Draft> after = drafts::find(db, id);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->state, drafts::kPublished);
  const std::string news_id =
      db.query("SELECT NewsID FROM News WHERE Title = 'Once only'").field(0).text();
  // The draft must point to the very article it became, not merely be marked as published.
  EXPECT_EQ(std::to_string(after->news_id), news_id);
  // Who added it, and when (the fixed clock).
  EXPECT_EQ(stored(news_id, "ChangedBy").text(), "approver");
  EXPECT_EQ(stored(news_id, "ChangedAt").text(), "2004-03-05 09:30:05");
  EXPECT_TRUE(stored(news_id, "Auditing").truth());
}

TEST_F(DraftPublishTest, TwoPublishesAtOnceGiveOneArticle) {
  const std::int64_t id = draft("Raced");
  // Both sessions are opened before the threads start, so only the two posts run against each
  // other.
  const std::string one = log_in("approver"), two = log_in("admin");
  std::string pages[2];
  // Each thread writes its own element of pages, which is read only after both joins, so no lock
  // is needed.
  std::thread a([&] { pages[0] = post_in(one, publishing(id, "Raced")); });
  std::thread b([&] { pages[1] = post_in(two, publishing(id, "Raced")); });
  a.join();
  b.join();
  // Either thread may win. The two comparisons add up as 0 or 1 each: 2 would mean a double
  // publish, 0 that both were refused.
  EXPECT_EQ(
      (pages[0].find(kAdded) != std::string::npos) + (pages[1].find(kAdded) != std::string::npos),
      1)
      << pages[0] << "\n----\n"
      << pages[1];
  EXPECT_EQ(articles("Raced"), 1);
}

TEST_F(DraftPublishTest, AnothersDraftIsPublishedOnlyWithTheKeysToAddAndApprove) {
  // The first user lacks the keys for another's draft. The approver has them, but names an id that
  // is no number or one that no draft here has; such an ADD is refused whole, not stored as an
  // article without a draft.
  const struct {
    const char* user;
    const char* draft_id;  // "" for the draft made (by "writer")
  } refused[] = {{"other", ""}, {"approver", "x1"}, {"approver", "999"}};
  for (const auto& c : refused) {
    const std::int64_t id = draft(std::string("Kept ") + c.user + c.draft_id);
    httplib::Params p = publishing(id, std::string("Kept ") + c.user + c.draft_id);
    if (*c.draft_id) {
      // Params is a multimap: without the erase, emplace would add a second DraftID beside the
      // real one.
      p.erase("DraftID");
      p.emplace("DraftID", c.draft_id);
    }
    const std::string page = post(c.user, p);
    EXPECT_EQ(page.find(kAdded), std::string::npos) << c.user << " " << c.draft_id << page;
    EXPECT_EQ(articles(std::string("Kept ") + c.user + c.draft_id), 0) << c.user;
    EXPECT_EQ(drafts::find(db, id)->state, drafts::kDraft) << c.user;
  }
}

TEST_F(DraftPublishTest, OnesOwnDraftIsAddedAsAnyAddOfOnesNotApproved) {
  const std::int64_t id = draft("His own");
  const std::string page = post("writer", publishing(id, "His own"));
  EXPECT_NE(page.find(kAdded), std::string::npos) << page;
  const std::string news_id =
      db.query("SELECT NewsID FROM News WHERE Title = 'His own'").field(0).text();
  // The form asked for approval, yet the ADD succeeds and the article is stored unapproved: the
  // wish is dropped, not answered with a refusal.
  EXPECT_FALSE(stored(news_id, "Auditing").truth());
  EXPECT_EQ(stored(news_id, "InputUser").text(), "writer");
  EXPECT_EQ(drafts::find(db, id)->state, drafts::kPublished);
  EXPECT_EQ(post("writer", publishing(id, "His own")).find(kAdded), std::string::npos);
  EXPECT_EQ(articles("His own"), 1);
}

// An ADD with no DraftID fills the same two fields, with the user who posted and the fixed clock.
TEST_F(DraftPublishTest, AnAddWithoutADraftNamesWhoAddedIt) {
  const std::string id = add("writer", "Plain", "<p>x</p>");
  EXPECT_EQ(stored(id, "ChangedBy").text(), "writer");
  EXPECT_EQ(stored(id, "ChangedAt").text(), "2004-03-05 09:30:05");
}

}  // namespace
}  // namespace orvo::testing
