#include "engine/dispatch.h"

#include "base/escape.h"
#include "base/text.h"
#include "engine/follow_up.h"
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
#include "regen/regeneration.h"
#include "topics/topic_pages.h"
#include "topics/topic_records.h"

namespace orvo::engine {

namespace {

void failure_box(Context& ctx, const char* key) {
  succeed(ctx, "true", lang(ctx, key), 1, "", "");
}

// The box after an article was stored and published.
void published_box(Context& ctx, bool added) {
  const char* key = added ? "NewsSave_News_AddSucceed" : "NewsSave_News_ModifySucceed";
  const host::Request& r = ctx.request();
  if (r.value("TitleNews") == "True") {
    const std::string message =
        "<font color=red>" + lang(ctx, "NewsSave_News_TitleNews") + "</font><a href='" +
        text::escape_html(text::link_address(r.value("ObjUrl"))) + "' target=_blank>" +
        text::escape_html(ctx.news.title) + "</a><br>" + lang(ctx, key);
    succeed(ctx, "false", message, 1, ctx.follow_up.back_to_list, "");
    return;
  }
  const std::string first = added ? ctx.follow_up.keep_adding + "<Br>" + standard_first_row(ctx)
                                  : standard_first_row(ctx);
  succeed(ctx, "false", ctx.follow_up.file_link + lang(ctx, key), 1, first,
          standard_second_row(ctx));
}

// A failing store publishes nothing and is not reported as a success.
// Remote images are fetched only for a user who may do the action: `add`
// fetches them once its row holds the name they are named after.
void add_article(Context& ctx) {
  chkpermission(ctx, "news|add");
  if (news::checknews(ctx)) return failure_box(ctx, "NewsSave_News_AddWrong");
  if (!news::add(ctx)) return failure_box(ctx, "NewsSave_News_AddWrong");
  // The link to the new page names the file that `add` stored.
  build_follow_up(ctx);
  pages::pagination(ctx);
  pages::createreview(ctx, ctx.news.file_name);
  topics::createspecialty(ctx, ctx.request().value("SpecialtyNewsID"));
  published_box(ctx, true);
}

void modify_article(Context& ctx) {
  if (news::checknews(ctx) || !news::chkmodify(ctx))
    return failure_box(ctx, "NewsSave_News_AddWrong");
  // Without its prepared body nothing is saved; the error line says why.
  if (!news::localise_images(ctx)) return;
  if (!news::modify(ctx)) return failure_box(ctx, "NewsSave_News_AddWrong");
  // The new pages go in before the old ones go.
  news::remove_old_pages(ctx, pages::pagination(ctx));
  topics::createspecialty(ctx, ctx.request().value("OldSpecialtyNewsID"));
  topics::createspecialty(ctx, ctx.request().value("SpecialtyNewsID"));
  published_box(ctx, false);
}

// The refresh actions end with the same box and button rows.
void refreshed_box(Context& ctx, const char* key) {
  succeed(ctx, "false", lang(ctx, key), 1, standard_first_row(ctx), standard_second_row(ctx));
}

// The actions on the articles ticked in a list.
void list_action(Context& ctx) {
  const host::Request& r = ctx.request();
  if (r.count("DelID") < 1) {
    failure_box(ctx, "NewsSave_News_NoSelectNews");
    front::end_request();
  }
  const std::string exe = r.value("exe");
  if (exe == "del") {
    news::del(ctx);
    pages::upparentcategory(ctx);
    return refreshed_box(ctx, "NewsSave_News_DelSucceed");
  }
  if (exe == "move") {
    news::checkmove(ctx);
    news::movenews(ctx);
    return refreshed_box(ctx, "NewsSave_News_MoveNews");
  }
  if (exe == "auditing" || exe == "deauditing") {
    news::auditingnews(ctx, exe == "auditing" ? "Yes" : "No");
    pages::upparentcategory(ctx);
    return refreshed_box(
        ctx, exe == "auditing" ? "NewsSave_News_AuditingNews" : "NewsSave_News_UNAuditingNews");
  }
  failure_box(ctx, "NewsSave_News_NoSelect");
}

void news_path(Context& ctx, std::string_view result) {
  // Without a prepared form no action can run; the error line says why.
  if (!news::getnewsform(ctx)) return;
  build_follow_up(ctx);
  if (result == "ADD") return add_article(ctx);
  if (result == "Modify") return modify_article(ctx);
  if (result == "upindex") {
    pages::upindex(ctx);
    return refreshed_box(ctx, "NewsSave_News_UpIndex");
  }
  if (result == "upcategory") {
    pages::upcategoryindex(ctx);
    return refreshed_box(ctx, "NewsSave_News_Upcategory");
  }
  if (result == "upparent") {
    pages::upparentcategory(ctx);
    return refreshed_box(ctx, "NewsSave_News_Upparent");
  }
  if (result == "exe") return list_action(ctx);
  // Any other result writes nothing further.
}

}  // namespace

void dispatch(Context& ctx, std::string_view result) {
  if (result == "Ref") return regen::refpages(ctx);
  if (result == "Specialty") return topics::specialty_branch(ctx);
  news_path(ctx, result);
}

}  // namespace orvo::engine
