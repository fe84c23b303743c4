// The reviews page, for administrators: the latest reviews of the site, or
// those of one article (?NewsID=), or only those waiting for approval
// (?Show=waiting), a page at a time; deleting or approving the selected
// ones, or one by its row's button, rewrites the articles' review pages.
//
// A row's buttons post `action` "<name>-<ReviewID>", the buttons below the
// list "<name>" for the ticked `ReviewID`s; `kRowActions` lists the names.
#include <algorithm>

#include "base/text.h"
#include "console/frame/links.h"
#include "console/frame/page_links.h"
#include "console/frame/pages.h"
#include "console/frame/record_id.h"
#include "console/reviews/review_changes.h"
#include "store/articles.h"
#include "store/reviews.h"

namespace orvo::console {

namespace {

constexpr const char* kAdmin = "Admin";
constexpr long kPerPage = 50;

struct Outcome {
  std::string notice, problem;
  int status = 200;
};

// What a row action does to the reviews it is given.
using RowAction = Outcome (*)(Frame& frame, const std::vector<std::string>& ids);

Outcome outcome_of(Frame& frame, const ReviewChange& change, const char* notice) {
  Outcome out;
  out.notice = frame.texts().format(notice, {std::to_string(change.changed)});
  if (!change.failures.empty()) {
    out.problem = frame.texts().format("ReviewPagesFailed", {change.failures});
    out.status = 500;
  }
  return out;
}

Outcome delete_action(Frame& frame, const std::vector<std::string>& ids) {
  return outcome_of(frame, remove_reviews(frame, ids), "ReviewDeleted");
}

Outcome approve_action(Frame& frame, const std::vector<std::string>& ids) {
  return outcome_of(frame, approve_reviews(frame, ids), "ReviewApproved");
}

struct NamedAction {
  const char* name;
  RowAction run;
};
constexpr NamedAction kRowActions[] = {{"delete", delete_action}, {"approve", approve_action}};

// The action a posted `action` names and the reviews it acts on.
std::optional<std::pair<RowAction, std::vector<std::string>>> posted_action(
    const host::Request& f) {
  const std::string action = f.value("action");
  for (const NamedAction& named : kRowActions) {
    const std::string name = named.name;
    if (action == name) {
      std::vector<std::string> ids;
      for (int i = 1; i <= f.count("ReviewID"); ++i) ids.push_back(f.item("ReviewID", i));
      return std::pair{named.run, ids};
    }
    if (action.starts_with(name + "-"))
      return std::pair{named.run, std::vector<std::string>{action.substr(name.size() + 1)}};
  }
  return std::nullopt;
}

// Which reviews the page lists: of one article ("" for the whole site), and
// only those waiting for approval or all.
using Shown = store::reviews::Shown;

constexpr const char* kWaiting = "waiting";

std::string shown_url(const Shown& shown) {
  const std::string url = reviews_url(shown.news_id);
  if (!shown.waiting) return url;
  return url + (shown.news_id.empty() ? "?" : "&") + "Show=" + kWaiting;
}

// The address a parameter is appended to.
std::string list_url(const Shown& shown) {
  const std::string url = shown_url(shown);
  return url + (url.find('?') == std::string::npos ? "?" : "&");
}

View review_rows(Frame& frame, const Shown& shown, long page) {
  const std::string site = frame.site_url();
  View rows = View::list();
  store::Cursor c = store::reviews::listed(frame.db(), shown, static_cast<std::int64_t>(kPerPage),
                                           static_cast<std::int64_t>((page - 1) * kPerPage));
  for (; !c.eof(); c.next()) {
    const std::string id = c.field("ReviewID").text();
    const std::string article = c.field("NewsID").text();
    const bool known = !c.field("Title").is_null();
    const bool approved = c.field("Auditing").truth();
    const std::string page_file =
        "qx-" + c.field("FileName").text() + "-" + c.field("PageNo").text();
    rows.add(View()
                 .set("id", id)
                 .set("name", c.field("ReviewName").text())
                 .set("content", c.field("ReviewContent").text())
                 .set("ip", c.field("IP").text())
                 .set("date", c.field("InputDate").text())
                 .set("article", known ? c.field("Title").text() : article)
                 .set("article_url", reviews_url(article))
                 .set("waiting", !approved)
                 // A waiting review is on no page yet.
                 .set("page_url",
                      known && approved
                          ? public_article_url(frame.db(), site, c.field("CategoryID").text(),
                                               c.field("DatePath").text(), page_file)
                          : ""));
  }
  return rows;
}

host::SiteAnswer show(Frame& frame, FormTokens& tokens, const Outcome& outcome) {
  const Texts& t = frame.texts();
  const Shown shown{std::string(text::trim(frame.fields().value("NewsID"))),
                    frame.fields().value("Show") == kWaiting};
  const std::string& news_id = shown.news_id;
  std::string heading = t("ReviewsLatest");
  if (!news_id.empty()) {
    store::Cursor a = store::articles::title(frame.db(), news_id);
    heading = t.format("ReviewsOfArticle", {a.eof() ? news_id : a.field("Title").text()});
  }
  const long long total = store::reviews::listed_count(frame.db(), shown).field(0).integer();
  const long pages = std::max<long>(1, static_cast<long>((total + kPerPage - 1) / kPerPage));
  const auto asked = text::parse_integer(frame.fields().value("Page"));
  const long page = static_cast<long>(std::clamp<long long>(asked.value_or(1), 1, pages));
  View view = frame.view(t("ReviewsTitle"));
  view.set("notice", outcome.notice)
      .set("problem", outcome.problem)
      .set("heading", heading)
      .set("news_id", news_id)
      .set("show_waiting", shown.waiting)
      .set("all_url", shown_url({news_id, false}))
      .set("waiting_url", shown_url({news_id, true}))
      .set("page", page)
      .set("token", tokens.issue(frame.request().session_id))
      .set("summary", t.format("ReviewSummary", {std::to_string(total), std::to_string(page),
                                                 std::to_string(pages)}))
      .set("reviews", review_rows(frame, shown, page))
      .set("has_reviews", total > 0)
      .set("has_pages", pages > 1)
      .set("pages", page_links(page, pages, list_url(shown) + "Page="));
  return frame.page("reviews", view, outcome.status);
}

Outcome run_posted(Frame& frame, FormTokens& tokens) {
  const Texts& t = frame.texts();
  const auto action = posted_action(frame.fields());
  if (!action) return {"", t("ReviewUnknownAction"), 400};
  if (action->second.empty()) return {"", t("ReviewNoneSelected"), 400};
  const std::string& session = frame.request().session_id;
  const std::string token = frame.fields().value("FormToken");
  // One form acts once: sent again (Back, a double click) it does nothing.
  const FormTokens::Claimed claimed = tokens.claim(session, token);
  if (claimed.claim == FormTokens::Claim::kDone) return {t("ReviewAlreadyDone"), "", 200};
  if (claimed.claim == FormTokens::Claim::kUnknown) return {"", t("ReviewFormExpired"), 409};
  try {
    Outcome out = action->first(frame, action->second);
    tokens.settle(session, token, "done");
    return out;
  } catch (...) {
    tokens.release(session, token);
    throw;
  }
}

}  // namespace

host::SiteAnswer reviews_page(Frame& frame, FormTokens& tokens) {
  const Texts& t = frame.texts();
  // Readers' texts and addresses: administrators only.
  if (frame.user()->purview != kAdmin)
    return frame.page("message", frame.view(t("ReviewAdminOnly")), 403);
  if (frame.request().method != "POST") return show(frame, tokens, {});
  return show(frame, tokens, run_posted(frame, tokens));
}

}  // namespace orvo::console
