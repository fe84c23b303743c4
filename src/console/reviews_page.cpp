// The reviews page, for administrators: the latest reviews of the site, or
// those of one article (?NewsID=), a page at a time; deleting the selected
// ones, or one by its row's button, rewrites the articles' review pages.
//
// A row's buttons post `action` "<name>-<ReviewID>", the buttons below the
// list "<name>" for the ticked `ReviewID`s; `kRowActions` lists the names.
#include <algorithm>

#include "base/text.h"
#include "console/links.h"
#include "console/page_links.h"
#include "console/pages.h"
#include "console/record_id.h"
#include "console/review_removal.h"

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

Outcome delete_action(Frame& frame, const std::vector<std::string>& ids) {
  const ReviewRemoval removal = remove_reviews(frame, ids);
  Outcome out;
  out.notice = frame.texts().format("ReviewDeleted", {std::to_string(removal.deleted)});
  if (!removal.failures.empty()) {
    out.problem = frame.texts().format("ReviewPagesFailed", {removal.failures});
    out.status = 500;
  }
  return out;
}

struct NamedAction {
  const char* name;
  RowAction run;
};
constexpr NamedAction kRowActions[] = {{"delete", delete_action}};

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

std::string list_url(const std::string& news_id) {
  const std::string url = reviews_url(news_id);
  return url + (news_id.empty() ? "?" : "&");
}

// The condition of one article's reviews, none for the whole site; each
// query then uses its own index.
std::string of_article(const std::string& news_id, const char* table) {
  return news_id.empty() ? "" : std::string("WHERE ") + table + "NewsID = ?";
}

store::Params with_article(const std::string& news_id, store::Params rest) {
  if (!news_id.empty()) rest.insert(rest.begin(), news_id);
  return rest;
}

View review_rows(Frame& frame, const std::string& news_id, long page) {
  const std::string site = frame.site_url();
  View rows = View::list();
  // The latest are the last posted: the highest ReviewID, found without a sort.
  store::Cursor c = frame.db().query(
      "SELECT r.ReviewID, r.NewsID, r.ReviewName, r.ReviewContent, r.IP, r.InputDate, r.PageNo, "
      "n.Title, n.CategoryID, n.DatePath, n.FileName FROM Review r "
      "LEFT JOIN News n ON n.NewsID = " +
          frame.db().dialect().as_key("r.NewsID") + " " + of_article(news_id, "r.") +
          " ORDER BY r.ReviewID DESC LIMIT ? OFFSET ?",
      with_article(news_id, {static_cast<std::int64_t>(kPerPage),
                             static_cast<std::int64_t>((page - 1) * kPerPage)}));
  for (; !c.eof(); c.next()) {
    const std::string id = c.field("ReviewID").text();
    const std::string article = c.field("NewsID").text();
    const bool known = !c.field("Title").is_null();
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
                 .set("page_url",
                      known ? public_article_url(frame.db(), site, c.field("CategoryID").text(),
                                                 c.field("DatePath").text(), page_file)
                            : ""));
  }
  return rows;
}

host::SiteAnswer show(Frame& frame, FormTokens& tokens, const Outcome& outcome) {
  const Texts& t = frame.texts();
  const std::string news_id(text::trim(frame.fields().value("NewsID")));
  std::string heading = t("ReviewsLatest");
  if (!news_id.empty()) {
    store::Cursor a = frame.db().query("SELECT Title FROM News WHERE NewsID = ?", {news_id});
    heading = t.format("ReviewsOfArticle", {a.eof() ? news_id : a.field("Title").text()});
  }
  const long long total = frame.db()
                              .query("SELECT COUNT(*) FROM Review r " + of_article(news_id, "r."),
                                     with_article(news_id, {}))
                              .field(0)
                              .integer();
  const long pages = std::max<long>(1, static_cast<long>((total + kPerPage - 1) / kPerPage));
  const auto asked = text::parse_integer(frame.fields().value("Page"));
  const long page = static_cast<long>(std::clamp<long long>(asked.value_or(1), 1, pages));
  View view = frame.view(t("ReviewsTitle"));
  view.set("notice", outcome.notice)
      .set("problem", outcome.problem)
      .set("heading", heading)
      .set("news_id", news_id)
      .set("page", page)
      .set("token", tokens.issue(frame.request().session_id))
      .set("summary", t.format("ReviewSummary", {std::to_string(total), std::to_string(page),
                                                 std::to_string(pages)}))
      .set("reviews", review_rows(frame, news_id, page))
      .set("has_reviews", total > 0)
      .set("has_pages", pages > 1)
      .set("pages", page_links(page, pages, list_url(news_id) + "Page="));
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
