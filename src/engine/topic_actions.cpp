/*
 * Carries out the actions of the topic list. `specialty_branch` resolves the topic folder, then
 * follows the request's action: the permission first, then whatever checks, database changes and
 * page writing that action needs, and last the result box. The helpers run their bodies through
 * `front::guarded`, so an ordinary failure is reported and control comes back to the branch, while
 * `end_request` passes through and stops the whole request. Checks that refuse a form must
 * therefore stand before the first write.
 */
#include "engine/topic_actions.h"

#include "base/escape.h"
#include "base/text.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/permission.h"
#include "front/request_paths.h"
#include "front/result_page.h"
#include "publish/changed_pages.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/topics.h"
#include "topics/topic_pages.h"

namespace orvo::engine {

using topics::TopicFolder;

namespace {

// The topics ticked in the list (`DelID`), in order.
std::vector<std::string> selected_topics(const host::Request& r) {
  std::vector<std::string> ids;
  // Request items count from 1, so the loop includes the count itself; with nothing ticked the
  // list is empty.
  for (int i = 1; i <= r.count("DelID"); ++i) ids.push_back(r.item("DelID", i));
  return ids;
}

void checkspecialty(front::Context& ctx, const TopicFolder& folder) {
  front::guarded(ctx, "checkspecialty", [&] {
    const host::Request& r = ctx.request();
    // Folder, extension and file name make the page's path: each one plain name.
    if (!site::plain_name(folder.ext) || !site::plain_name(folder.path) ||
        !site::plain_name(r.value("FileName")) || r.value("Title").empty() ||
        r.value("ReviewTemplet").empty()) {
      // The refusal leaves by exception, through `guarded` and the branch, so a refused form
      // reaches neither the database nor the page writer.
      front::succeed(ctx, "true", front::lang(ctx, "NewsSave_Specialty_Wrong"), 1, "", "");
      front::end_request();
    }
  });
}

// Returns the new topic's key, "" after a failure.
std::string addspecialty(front::Context& ctx) {
  std::string id;
  front::guarded(ctx, "addspecialty", [&] {
    const host::Request& r = ctx.request();
    store::Database& db = ctx.db();
    db.transaction([&] {
      id = store::topics::insert(db, r.value("SpecialtyID"), r.value("ReviewTemplet"),
                                 r.value("FileName"), r.value("Title"),
                                 general_date(ctx.clock().now()))
               .field(0)
               .text();
      // Marked inside the insert's transaction, so the new row and its change mark stand or fall
      // together. A key that is not an integer gets no mark.
      if (const auto n = text::parse_integer(id)) publish::topic_changed(db, *n);
    });
  });
  return id;
}

void modifyspecialty(front::Context& ctx) {
  front::guarded(ctx, "modifyspecialty", [&] {
    const host::Request& r = ctx.request();
    store::Database& db = ctx.db();
    db.transaction([&] {
      // Only the text and the title are stored; the submitted file name goes to the page writer
      // alone.
      store::WritableResult row = store::topics::writable(db, r.value("SpecialtyNewsID"));
      row.set("Content", r.value("ReviewTemplet"));
      row.set("Title", r.value("Title"));
      row.update();
      if (const auto n = text::parse_integer(r.value("SpecialtyNewsID")))
        publish::topic_changed(db, *n);
    });
  });
}

void delspecialty(front::Context& ctx, const TopicFolder& folder) {
  front::guarded(ctx, "delspecialty", [&] {
    const host::Request& r = ctx.request();
    // One bad name refuses the whole delete before the first topic goes.
    if (!topics::selected_names_plain(ctx.desk(), folder, selected_topics(r))) {
      front::succeed(ctx, "true", front::lang(ctx, "NewsSave_Specialty_Wrong"), 1, "", "");
      front::end_request();
    }
    const auto root = front::site_root_folder(ctx);
    for (int i = 1; i <= r.count("DelID"); ++i) {
      const std::string id = r.item("DelID", i);
      // The file name is known only from the topic's row, so it has to be read before the row is
      // removed.
      const std::string file_name = store::topics::file_name(ctx.db(), id).field(0).text();
      // For example, path "special", name "spring" and extension "htm" give special/spring.htm
      // under the site root.
      const auto file = root / folder.path / (file_name + "." + folder.ext);
      // A topic whose page is not on disk skips this step and still loses its row below.
      if (site::plain_name(file_name) && ctx.files().file_exists(file))
        ctx.files().delete_file(file);
      ctx.db().transaction([&] {
        store::topics::remove(ctx.db(), id);
        if (const auto n = text::parse_integer(id)) publish::topic_changed(ctx.db(), *n);
      });
    }
  });
}

}  // namespace

void specialty_branch(front::Context& ctx) {
  const host::Request& r = ctx.request();
  const std::string specialty_id = r.value("SpecialtyID");
  const TopicFolder folder = topics::topic_folder(ctx.desk(), specialty_id);
  const topics::SubmittedTopic submitted{r.value("ReviewTemplet"), r.value("FileName")};
  // The ID stands in a link, inside a script string, inside an attribute, so it is encoded from
  // the inside out: for the link first, then for the script and attribute.
  const std::string back =
      "<input type=\"button\" value=\"" + front::lang(ctx, "NewsSave_Pro_OK") +
      "\" class=button80 onclick=\"Movego(); window.location='../Specialty/SpecialtyManage.asp?"
      "SpecialtyID=" +
      text::escape_js_in_attribute(text::encode_link_component(specialty_id)) + "'\">";
  const std::string action = r.value("action");
  // Four branches set the key and the last one ends the request, so `lang` below never gets a null
  // pointer. A new action must set it too.
  const char* key = nullptr;
  if (action == "add") {
    front::chkpermission(ctx, "specialty|addspecialty");
    checkspecialty(ctx, folder);
    // The new topic's page lists the new topic, which has no articles yet.
    topics::soucreatespecialty(ctx.desk(), folder, addspecialty(ctx), submitted);
    key = "NewsSave_Specialty_AddSucceed";
  } else if (action == "modify") {
    front::chkpermission(ctx, "specialty|modifyspecialty");
    checkspecialty(ctx, folder);
    modifyspecialty(ctx);
    // No new topic here, hence the empty key; the desk takes the changed topic's number from
    // `SpecialtyNewsID`.
    topics::soucreatespecialty(ctx.desk(), folder, "", submitted);
    key = "NewsSave_Specialty_ModifySucceed";
  } else if (action == "del") {
    front::chkpermission(ctx, "specialty|delspecialty");
    delspecialty(ctx, folder);
    key = "NewsSave_Specialty_DelSucceed";
  } else if (action == "rewrite") {
    front::chkpermission(ctx, "specialty|updatespecialty");
    // Written ahead of the rewriting, so that these elements precede whatever it outputs.
    ctx.response().write(
        "<span id=txt2 name=txt2 style=\"font-size:9pt\">0</span><span "
        "style=\"font-size:9pt\"></span>");
    topics::rsoucreatespecialty(ctx.desk(), folder, selected_topics(r));
    key = "NewsSave_Specialty_ReWrite";
  } else {
    front::redirect_result_page(ctx, "../Specialty/SpecialtyManage.asp?SpecialtyID=" +
                                         text::encode_url_component(specialty_id));
    front::end_request();
  }
  front::succeed(ctx, "false", front::lang(ctx, key), 1, back, "");
}

}  // namespace orvo::engine
