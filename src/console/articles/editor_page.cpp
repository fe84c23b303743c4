/*
 * Builds the article editor for a new article, a stored one, a draft, a merge after a conflict, or
 * a form shown again with a problem. editor_page chooses the source from the request fields and
 * turns it into an ArticleForm, draft_editor does so for drafts or redirects, and editor_with
 * renders whichever form it is given. Rendering is not free of effects: it issues a form token for
 * the session and, for a signed-in user whose form has a lease target, takes or renews the edit
 * lease.
 */
#include "console/articles/autosave_view.h"
#include "console/articles/conflict_page.h"
#include "console/articles/draft_controls.h"
#include "console/articles/draft_fields.h"
#include "console/articles/draft_rights.h"
#include "console/articles/edit_lease.h"
#include "console/articles/image_upload.h"
#include "console/articles/publish_state.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "console/frame/record_id.h"
#include "front/permission.h"
#include "news/html_allow_json.h"
#include "store/topics.h"

namespace orvo::console {

namespace {

// `specialty` and `rate` are not among these values: editor_with passes them to topic_choices and
// placements, which turn them into the marked choices.
View form_values(const ArticleForm& f) {
  View v;
  v.set("news_id", f.news_id)
      .set("file_name", f.file_name)
      .set("date_path", f.date_path)
      .set("old_specialty", f.old_specialty)
      .set("version", f.version)
      .set("chain", f.chain)
      .set("category_name", f.category_name)
      .set("title", f.title)
      .set("title_color", f.title_color)
      .set("subtitle", f.subtitle)
      .set("subtitle_color", f.subtitle_color)
      .set("content", f.content)
      .set("keywords", f.keywords)
      .set("author", f.author)
      .set("editor", f.editor)
      .set("source", f.source)
      .set("source_url", f.source_url)
      .set("date", f.date)
      .set("click", f.click)
      .set("pic_path", f.pic_path)
      .set("pic_depict", f.pic_depict)
      .set("obj_url", f.obj_url)
      .set("not_page", f.not_page)
      .set("headline", f.headline)
      .set("recommended", f.recommended)
      .set("approved", f.approved);
  return v;
}

// The selection goes by chain, not by name; a chain that is not in the tree leaves no category
// selected.
View category_choices(const std::vector<CategoryNode>& tree, const std::string& chain) {
  View items = View::list();
  for (const CategoryNode& node : tree)
    items.add(View()
                  .set("chain", node.chain)
                  .set("name", node.name)
                  .set("indent", indent_of(node.depth))
                  .set("selected", node.chain == chain));
  return items;
}

View topic_choices(store::Database& db, const std::string& chosen) {
  View items = View::list();
  for (store::Cursor c = store::topics::newest_first(db); !c.eof(); c.next()) {
    // The id is kept as text so that it compares directly with the form's value; a chosen topic
    // that is no longer stored simply selects nothing.
    const std::string id = c.field("SpecialtyNewsID").text();
    items.add(
        View().set("id", id).set("title", c.field("Title").text()).set("selected", id == chosen));
  }
  return items;
}

View placements(const Texts& texts, const std::string& rate) {
  View items = View::list();
  // `rate` is searched for each digit by itself, so the order of its digits does not matter: "31"
  // checks placements 1 and 3 and leaves 2 unchecked.
  for (const char digit : {'1', '2', '3'})
    items.add(View()
                  .set("digit", std::string(1, digit))
                  .set("label", texts(std::string("Placement") + digit))
                  .set("checked", rate.find(digit) != std::string::npos));
  return items;
}

// Why the approval box cannot be ticked; "" when it can. A change keeps the
// article's approval (the list sets it), and only a holder of the approval
// key adds an article approved.
std::string approval_lock(const Frame& frame, const ArticleForm& form) {
  if (form.modify) return frame.texts()("ApprovedHint");
  const std::optional<ConsoleUser>& user = frame.user();
  // Without a signed-in user the test fails and the box stays locked with the key hint.
  if (user && front::holds_permission(user->purview, user->system_set, "news|auditing")) return "";
  return frame.texts()("ApprovalKeyHint");
}

// The draft the form edits, none for a new article (or one gone meanwhile).
std::optional<store::drafts::Draft> stored_draft(Frame& frame, const ArticleForm& form) {
  // The id is tested first because std::stoll throws on text that holds no number, such as the
  // empty id of a new article.
  if (!whole_id(form.draft_id)) return std::nullopt;
  return store::drafts::find(frame.db(), std::stoll(form.draft_id));
}

// NewsAdd.asp?DraftID=K: the draft in the editor, for a user who may open
// it; one that became an article opens that article.
host::SiteAnswer draft_editor(Frame& frame, FormTokens& tokens, const std::string& id) {
  const Texts& t = frame.texts();
  const std::optional<store::drafts::Draft> draft =
      whole_id(id) ? store::drafts::find(frame.db(), std::stoll(id)) : std::nullopt;
  // A missing draft and a refused one both end in an empty new-article form with the problem above
  // it; only the text and the status (404 or 403) differ.
  if (!draft)
    return editor_with(frame, tokens, new_article_form("", ""), "", t.format("NoSuchDraft", {id}),
                       404);
  if (!may_open_draft(*frame.user(), *draft))
    return editor_with(frame, tokens, new_article_form("", ""), "", t("DraftNoRight"), 403);
  // Comes after the rights check, so a user who may not open the draft gets the 403 and not a
  // redirect that names its article.
  if (draft->state == store::drafts::kPublished) {
    host::SiteAnswer moved;
    moved.status = 303;
    moved.location = article_editor_url(std::to_string(draft->news_id)) + "&Sent=1";
    return moved;
  }
  // `Done` tells which draft action led here, for example "sent" from EditorGuard's redirect of a
  // repeated form; with no notice for it, the general draft notice is shown.
  const std::string notice = draft_done_notice(t, frame.fields().value("Done"), *draft);
  return editor_with(frame, tokens, draft_article_form(*draft),
                     notice.empty() ? t("DraftNotice") : notice, "");
}

}  // namespace

host::SiteAnswer editor_with(Frame& frame, FormTokens& tokens, const ArticleForm& form,
                             std::string_view notice, std::string_view problem, int status) {
  const Texts& t = frame.texts();
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  std::string category_name = form.category_name;
  // The tree's name wins over the one the form carries, which may be out of date; the form's own
  // name stays only when its chain is not found.
  if (const CategoryNode* node = find_chain(tree, form.chain)) category_name = node->name;
  ArticleForm shown = form;
  shown.category_name = category_name;
  // The hint doubles as the lock: any text locks the box, and "" leaves it free. A changed article
  // is always locked but keeps its tick, while a locked new one loses it below.
  const std::string approval_hint = approval_lock(frame, form);
  // A new article of a writer without the key is stored as not approved.
  if (!form.modify && !approval_hint.empty()) shown.approved = false;
  View view = frame.view(t(form.modify             ? "ModifyArticleTitle"
                           : form.draft_id.empty() ? "NewArticleTitle"
                                                   : "DraftTitle"));
  // Each rendering issues a new token. A form shown again after a refusal therefore goes out under
  // its own token and is not taken for a repeat of the earlier one.
  view.set("notice", notice)
      .set("problem", problem)
      .set("modify", form.modify)
      .set("approval_locked", !approval_hint.empty())
      .set("approval_hint", approval_hint)
      .set("result", form.modify ? "Modify" : "ADD")
      .set("token", tokens.issue(frame.request().session_id))
      .set("f", form_values(shown))
      .set("categories", category_choices(tree, form.chain))
      .set("topics", topic_choices(frame.db(), form.specialty))
      .set("placements", placements(t, form.rate))
      .set("upload_hint", t.format("UploadHint", {megabytes(frame.setup().upload_limit)}))
      .set("save_label", t(form.modify ? "SaveChanges" : "AddArticle"))
      .set("autosave", autosave_settings(frame))
      .set("allow_list", news::allow_list_json());
  // Draft controls belong to forms that will add an article. The stored draft is read again here
  // because the form carries only its id.
  if (!form.modify) view.set("drafts", draft_controls(frame, form, stored_draft(frame, form)));
  // Only a stored article has a public address and a publish state; the same address serves both
  // the link and the state view.
  if (form.modify) {
    const std::string public_url = public_article_url(frame.db(), frame.site_url(), form.chain,
                                                      form.date_path, form.file_name);
    view.set("public_url", public_url)
        .set("publish", publish_state_view(frame, form.news_id, public_url))
        .set("publish_texts", publish_state_texts(t));
  }
  // Who else has it open; the revisions and the merge of a conflict.
  if (const std::string target = lease_target(form, frame.fields());
      !target.empty() && frame.user()) {
    // Opening the page already takes the lease, so others see this user before the first
    // heartbeat. The script gets `until` to send back when the page goes, which lets the server
    // tell this page's lease from one renewed later.
    const HeldLease held = hold_lease(frame, target);
    view.set("lease", View()
                          .set("target", target)
                          .set("beat", kHeartbeatMs)
                          .set("until", std::to_string(held.until))
                          .set("editing", held.editing));
  }
  if (form.modify) view.set("revisions_url", revisions_url(form.news_id));
  if (std::optional<View> beside = merge_beside(frame, form)) view.set("merge", std::move(*beside));
  return frame.page("editor", view, status);
}

host::SiteAnswer editor_page(Frame& frame, FormTokens& tokens) {
  const host::Request& r = frame.fields();
  const std::string news_id = r.value("NewsID");
  // `NewsID` takes precedence: with NewsID=5 and DraftID=7 the request opens article 5 and the
  // draft is ignored.
  if (news_id.empty() && !r.value("DraftID").empty())
    return draft_editor(frame, tokens, r.value("DraftID"));
  // The merge of a conflict sends the user's text here to go on with.
  if (frame.request().method == "POST" && r.value("Merge") == "1" && !news_id.empty())
    return editor_with(frame, tokens, posted_article_form(r), frame.texts()("MergeNotice"), "");
  // The category fields let a link from an article list preselect the category; without them the
  // form starts with none.
  if (news_id.empty())
    return editor_with(frame, tokens,
                       new_article_form(r.value("CategoryID"), r.value("CategoryName")), "", "");
  // Read only after the merge case has been handled, since loading the stored article there would
  // replace the user's merged text.
  const std::optional<ArticleForm> stored = stored_article_form(frame.db(), news_id);
  if (!stored)
    return editor_with(frame, tokens, new_article_form("", ""), "",
                       frame.texts().format("NoSuchArticle", {news_id}), 404);
  // `Sent=1` comes from the redirects to an article that is already stored: EditorGuard's for a
  // repeated form and draft_editor's for a published draft.
  const bool repeat = r.value("Sent") == "1";
  return editor_with(frame, tokens, *stored, repeat ? frame.texts()("AlreadySent") : "", "");
}

}  // namespace orvo::console
