#include "console/articles/editor_guard.h"

#include "base/text.h"
#include "console/articles/autosave_target.h"
#include "console/articles/conflict_page.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "console/frame/render.h"
#include "news/news_form.h"
#include "store/articles.h"

namespace orvo::console {

namespace {

// Marks of the message box the engine writes for every outcome.
constexpr std::string_view kBoxMark = "background='../images/err_bg.gif'";
constexpr std::string_view kReturnButton = "onclick=\"javascript:history.back()\"";
constexpr std::string_view kMessageCell = "width=\"90%\">";

bool editor_run(const host::SiteRequest& request, std::string& token, bool& add) {
  const host::Request& r = *request.fields;
  token = r.value("FormToken");
  const std::string result = r.value("result");
  add = result == "ADD";
  return !token.empty() && !request.session_id.empty() && (add || result == "Modify");
}

long long newest_id(store::Database& db) {
  return store::articles::newest_id(db).field(0).integer();
}

// The article an ADD stored: the newest of this user's with this title
// since the run began. The token keeps the same form from running twice.
std::string added_article(store::Database& db, const host::SiteRequest& request,
                          long long newest_before) {
  const auto user = request.session->find("UserName");
  store::Cursor c = store::articles::newest_id_since(
      db, static_cast<std::int64_t>(newest_before),
      user == request.session->end() ? std::string() : user->second,
      std::string(text::trim(request.fields->value("Title"))));
  return c.field(0).text();
}

}  // namespace

EngineBox engine_box(const std::string& page) {
  const size_t box = page.find(kBoxMark);
  if (box == std::string::npos) return {};
  EngineBox found;
  found.kind = page.find(kReturnButton, box) == std::string::npos ? EngineBox::Kind::kSucceeded
                                                                  : EngineBox::Kind::kRefused;
  const size_t cell = page.find(kMessageCell, box);
  const size_t end = cell == std::string::npos ? cell : page.find("</TD>", cell);
  if (end != std::string::npos)
    found.message = text_of_html(std::string_view(page).substr(cell + kMessageCell.size(),
                                                               end - cell - kMessageCell.size()));
  return found;
}

std::optional<host::SiteAnswer> EditorGuard::before_run(const host::SiteRequest& request) {
  std::string token;
  bool add = false;
  if (!editor_run(request, token, add)) return std::nullopt;
  const FormTokens::Claimed claimed = tokens_->claim(request.session_id, token);
  if (claimed.claim == FormTokens::Claim::kDone) {
    host::SiteAnswer shown;
    shown.status = 303;
    // A draft button's form keeps "draft:K" (console/articles/draft_page.cpp).
    shown.location = claimed.news_id.starts_with("draft:")
                         ? draft_editor_url(claimed.news_id.substr(6)) + "&Done=sent"
                         : article_editor_url(claimed.news_id) + "&Sent=1";
    return shown;
  }
  try {
    Frame frame(*setup_, request);
    if (claimed.claim == FormTokens::Claim::kUnknown) {
      // Without a user the page itself sends the browser to the login.
      if (!frame.user()) return std::nullopt;
      return editor_with(frame, *tokens_, posted_article_form(*request.fields), "",
                         frame.texts()("FormExpired"), 409);
    }
    // The engine would refuse it too, with the box of any incomplete form;
    // here the editor learns which field is wrong.
    if (frame.user() && !news::title_within_limit(request.fields->value("Title"))) {
      tokens_->release(request.session_id, token);
      return editor_with(
          frame, *tokens_, posted_article_form(*request.fields), "",
          frame.texts().format("TitleTooLong", {std::to_string(news::kLongestTitle)}), 422);
    }
    const Run run{add, add ? newest_id(frame.db()) : 0};
    std::lock_guard lock(mutex_);
    runs_[{request.session_id, token}] = run;
  } catch (const std::exception&) {
    // The page reports what is wrong with the database; the token must not stay held.
    if (claimed.claim == FormTokens::Claim::kRun) tokens_->release(request.session_id, token);
  }
  return std::nullopt;
}

std::optional<host::SiteAnswer> EditorGuard::after_run(const host::SiteRequest& request,
                                                       const std::string* page) {
  std::string token;
  bool add = false;
  if (!editor_run(request, token, add)) return std::nullopt;
  Run run;
  {
    std::lock_guard lock(mutex_);
    const auto found = runs_.find({request.session_id, token});
    if (found == runs_.end()) return std::nullopt;
    run = found->second;
    runs_.erase(found);
  }
  try {
    Frame frame(*setup_, request);
    const EngineBox box = page ? engine_box(*page) : EngineBox{};
    std::string stored;
    if (run.add)
      stored = added_article(frame.db(), request, run.newest_before);
    else if (box.kind == EngineBox::Kind::kSucceeded)
      stored = request.fields->value("NewsID");
    if (!stored.empty()) {
      tokens_->settle(request.session_id, token, stored);
      if (frame.user()) drop_stored_autosave(frame.db(), frame.user()->name, *request.fields);
      return std::nullopt;
    }
    tokens_->release(request.session_id, token);
    if (!page || !frame.user()) return std::nullopt;
    // Changed by someone else since the form was opened: the user chooses
    // what becomes of the text, with both in view.
    if (!run.add && box.kind == EngineBox::Kind::kRefused &&
        is_conflict_refusal(frame, box.message))
      return conflict_page(frame, *tokens_, posted_article_form(*request.fields));
    const std::string why =
        box.kind == EngineBox::Kind::kRefused ? box.message : text_of_html(*page);
    return editor_with(frame, *tokens_, posted_article_form(*request.fields), "",
                       frame.texts().format("Refused", {why}), 422);
  } catch (const std::exception&) {
    // The page as the engine wrote it goes out; the form may be sent again.
    tokens_->release(request.session_id, token);
    return std::nullopt;
  }
}

}  // namespace orvo::console
