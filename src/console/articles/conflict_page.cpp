/*
 * Recognises the refusal of an outdated article form and answers it with a comparison of the
 * user's text and the stored one. The page carries the user's whole form in hidden fields, moved
 * on to the stored version, with a fresh token, so a further post can store it. When the user
 * chooses to merge, the stored text is read again to stand beside the form. Nothing is stored
 * here.
 */
#include "console/articles/conflict_page.h"

#include "base/text.h"
#include "console/articles/article_fields.h"
#include "console/articles/diff_view.h"
#include "console/frame/pages.h"
#include "console/frame/render.h"
#include "front/page_texts.h"
#include "store/articles.h"

namespace orvo::console {

namespace {

constexpr const char* kConflictKey = "NewsSave_News_Conflict";

// Who made the current version and when; its writer while no change named itself.
std::pair<std::string, std::string> last_change(store::Database& db, const std::string& id) {
  // The row is read separately from the article's form, so it may be gone by now; both names are
  // then empty and the page still opens.
  store::Cursor row = store::articles::whole_row(db, id);
  if (row.eof()) return {};
  std::string by = row.field("ChangedBy").text(), at = row.field("ChangedAt").text();
  // The writer steps in only when both fields are empty, so the name and the time come from the
  // same event: a row with ChangedAt alone keeps its empty name.
  if (by.empty() && at.empty())
    by = row.field("InputUser").text(), at = row.field("InputDate").text();
  return {by, at};
}

// Puts the list one level down, so that each of the page's four texts can have its own list under
// the same name.
View with_pieces(View pieces) {
  return View().set("pieces", std::move(pieces));
}

}  // namespace

bool is_conflict_refusal(const Frame& frame, const std::string& message) {
  // The administration page's own text, read as it reads it: "none" stands
  // for a key the file lacks, "[b]" for "<b>".
  const front::PageTexts engine_texts(
      {{kConflictKey, "none", "none"}}, "",
      frame.setup().site_root / "admin" / "language" / frame.language(), frame.language());
  const std::string shown =
      text::replace_all(text::replace_all(engine_texts(kConflictKey), "[", "<"), "]", ">");
  // The message is plain text, so the language file's text loses its markup before the two are
  // compared. They must be equal apart from outer spaces; a message that merely contains the
  // conflict's text does not match.
  return text::trim(text_of_html(shown)) == text::trim(message);
}

host::SiteAnswer conflict_page(Frame& frame, FormTokens& tokens, const ArticleForm& mine) {
  const Texts& t = frame.texts();
  const std::optional<ArticleForm> current = stored_article_form(frame.db(), mine.news_id);
  if (!current)
    return editor_with(frame, tokens, new_article_form("", ""), "",
                       t.format("NoSuchArticle", {mine.news_id}), 404);
  // Either choice that stores goes on from the version seen here.
  ArticleForm on_current = mine;
  // If the form was opened on version 4 and 5 is stored, the hidden fields hold the user's text
  // with version 5.
  on_current.version = current->version;
  const auto [by, at] = last_change(frame.db(), mine.news_id);
  // The stored text goes in as "before", so words only it has are marked removed and the user's
  // own are marked added. Swapping the arguments would swap the marks.
  const DiffSides title = diff_sides(current->title, mine.title);
  const DiffSides body = diff_sides(current->content, mine.content);
  View view = frame.view(t("ConflictTitle"));
  view.set("news_id", mine.news_id)
      .set("intro", t.format("ConflictIntro", {by, at}))
      .set("mine_title", with_pieces(title.after))
      .set("mine_body", with_pieces(body.after))
      .set("current_title", with_pieces(title.before))
      .set("current_body", with_pieces(body.before))
      .set("fields", hidden_article_fields(on_current))
      .set("token", tokens.issue(frame.request().session_id));
  return frame.page("conflict", view, 409);
}

std::optional<View> merge_beside(Frame& frame, const ArticleForm& form) {
  // A form that does not change an existing article has nothing to merge with, so the store is not
  // asked.
  if (!form.modify || frame.fields().value("Merge") != "1") return std::nullopt;
  const std::optional<ArticleForm> current = stored_article_form(frame.db(), form.news_id);
  if (!current) return std::nullopt;
  return View().set("title", current->title).set("content", current->content);
}

}  // namespace orvo::console
