#include "engine/dispatch.h"

#include "base/escape.h"
#include "base/text.h"
#include "engine/follow_up.h"
#include "engine/run_form.h"
#include "engine/topic_actions.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/permission.h"
#include "news/list_actions.h"
#include "news/news_form.h"
#include "news/news_store.h"
#include "pages/article_pages.h"
#include "pages/category_pages.h"
#include "pages/index_pages.h"
#include "pages/review_pages.h"
#include "site/site_paths.h"
#include "store/drafts.h"
#include "topics/topic_pages.h"

namespace orvo::engine {

namespace {

void failure_box(Context& ctx, const char* key) {
  succeed(ctx, "true", lang(ctx, key), 1, "", "");
}

// What an action of the news path works with: the prepared form and the
// texts of its box's buttons.
struct NewsAction {
  news::NewsForm form;
  FollowUp follow_up;
};

// The box after an article was stored and published.
void published_box(Context& ctx, const NewsAction& n, bool added) {
  const char* key = added ? "NewsSave_News_AddSucceed" : "NewsSave_News_ModifySucceed";
  const host::Request& r = ctx.request();
  if (r.value("TitleNews") == "True") {
    const std::string message =
        "<font color=red>" + lang(ctx, "NewsSave_News_TitleNews") + "</font><a href='" +
        text::escape_html(text::link_address(r.value("ObjUrl"))) + "' target=_blank>" +
        text::escape_html(n.form.title) + "</a><br>" + lang(ctx, key);
    succeed(ctx, "false", message, 1, n.follow_up.back_to_list, "");
    return;
  }
  const std::string first = added
                                ? n.follow_up.keep_adding + "<Br>" + standard_first_row(n.follow_up)
                                : standard_first_row(n.follow_up);
  succeed(ctx, "false", n.follow_up.file_link + lang(ctx, key), 1, first,
          standard_second_row(n.follow_up));
}

// The article's pages, each written or its failure reported.
std::vector<std::string> write_pages(Context& ctx, const news::NewsForm& f) {
  return pages::pagination(ctx.desk(), f.article, f.ext, ctx.request().value("NotPage") == "Yes");
}

// Whether the ADD's `DraftID` names a draft of the user's own. A draft's
// author never changes, so the look holds for the ADD that follows; whether
// it is still unpublished is the ADD's own step (news::add).
bool own_draft(Context& ctx, std::string_view submitted) {
  const std::optional<long long> id = text::parse_integer(submitted);
  if (!id || *id <= 0) return false;
  const std::optional<store::drafts::Draft> draft = store::drafts::find(ctx.db(), *id);
  return draft && draft->author == ctx.user_name;
}

// A failing store publishes nothing and is not reported as a success.
// Remote images are fetched only for a user who may do the action: `add`
// fetches them once its row holds the name they are named after.
void add_article(Context& ctx, NewsAction& n) {
  chkpermission(ctx, "news|add");
  // One's own draft is stored as any ADD of the user (approved only with the
  // approval key); another's goes public only by a holder of the approval
  // key, since publishing someone else's work approves it.
  const std::string draft(text::trim(ctx.request().value("DraftID")));
  if (!draft.empty() && !own_draft(ctx, draft)) chkpermission(ctx, "news|auditing");
  if (news::checknews(ctx, n.form)) return failure_box(ctx, "NewsSave_News_AddWrong");
  if (!news::add(ctx, n.form)) return failure_box(ctx, "NewsSave_News_AddWrong");
  // The link to the new page names the file that `add` stored.
  n.follow_up = build_follow_up(ctx, n.form);
  write_pages(ctx, n.form);
  pages::createreview(ctx.desk(), n.form.article, n.form.ext,
                      std::string(text::trim(ctx.request().value("Title"))));
  topics::createspecialty(ctx.desk(), ctx.request().value("SpecialtyNewsID"));
  published_box(ctx, n, true);
}

void modify_article(Context& ctx, NewsAction& n) {
  news::NewsForm& f = n.form;
  if (news::checknews(ctx, f) || !news::chkmodify(ctx, f))
    return failure_box(ctx, "NewsSave_News_AddWrong");
  // Without its prepared body nothing is saved; the error line says why.
  if (!news::localise_images(ctx, f)) return;
  if (!news::modify(ctx, f)) return failure_box(ctx, "NewsSave_News_AddWrong");
  // The new pages go in before the old ones go.
  news::remove_old_pages(ctx, f, write_pages(ctx, f));
  topics::createspecialty(ctx.desk(), ctx.request().value("OldSpecialtyNewsID"));
  topics::createspecialty(ctx.desk(), ctx.request().value("SpecialtyNewsID"));
  published_box(ctx, n, false);
}

// The refresh actions end with the same box and button rows.
void refreshed_box(Context& ctx, const NewsAction& n, const char* key) {
  succeed(ctx, "false", lang(ctx, key), 1, standard_first_row(n.follow_up),
          standard_second_row(n.follow_up));
}

// The categories whose index pages a change of the request's category
// rewrites: those its row names in `UpParentCategory`, or for the "upparent"
// action its direct parent.
std::string parent_pages_of(Context& ctx, const news::NewsForm& f) {
  const std::vector<std::string> chain = site::split_chain(ctx.request().value("CategoryID"));
  if (ctx.request().value("result") == "upparent" && chain.size() >= 2)
    return chain[chain.size() - 2];
  return f.parent_category;
}

// The actions on the articles ticked in a list.
void list_action(Context& ctx, const NewsAction& n) {
  const host::Request& r = ctx.request();
  if (r.count("DelID") < 1) {
    failure_box(ctx, "NewsSave_News_NoSelectNews");
    front::end_request();
  }
  const std::string exe = r.value("exe");
  if (exe == "del") {
    news::del(ctx, n.form);
    pages::upparentcategory(ctx.desk(), parent_pages_of(ctx, n.form));
    return refreshed_box(ctx, n, "NewsSave_News_DelSucceed");
  }
  if (exe == "move") {
    news::checkmove(ctx);
    news::movenews(ctx, n.form);
    return refreshed_box(ctx, n, "NewsSave_News_MoveNews");
  }
  if (exe == "auditing" || exe == "deauditing") {
    news::auditingnews(ctx, exe == "auditing" ? "Yes" : "No");
    pages::upparentcategory(ctx.desk(), parent_pages_of(ctx, n.form));
    return refreshed_box(
        ctx, n, exe == "auditing" ? "NewsSave_News_AuditingNews" : "NewsSave_News_UNAuditingNews");
  }
  failure_box(ctx, "NewsSave_News_NoSelect");
}

void news_path(Context& ctx, std::string_view result) {
  // Without a prepared form no action can run; the error line says why.
  std::optional<news::NewsForm> form = news::getnewsform(ctx);
  if (!form) return;
  NewsAction n{std::move(*form), {}};
  n.follow_up = build_follow_up(ctx, n.form);
  if (result == "ADD") return add_article(ctx, n);
  if (result == "Modify") return modify_article(ctx, n);
  if (result == "upindex") {
    pages::upindex(ctx.desk());
    return refreshed_box(ctx, n, "NewsSave_News_UpIndex");
  }
  if (result == "upcategory") {
    pages::upcategoryindex(ctx.desk(), news::working_category(n.form));
    return refreshed_box(ctx, n, "NewsSave_News_Upcategory");
  }
  if (result == "upparent") {
    pages::upparentcategory(ctx.desk(), parent_pages_of(ctx, n.form));
    return refreshed_box(ctx, n, "NewsSave_News_Upparent");
  }
  if (result == "exe") return list_action(ctx, n);
  // Any other result writes nothing further.
}

}  // namespace

void dispatch(Context& ctx, std::string_view result) {
  if (result == "Ref") return refpages(ctx);
  if (result == "Specialty") return specialty_branch(ctx);
  news_path(ctx, result);
}

}  // namespace orvo::engine
