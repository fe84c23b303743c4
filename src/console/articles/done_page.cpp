// /admin/news/Done.asp: where a console run that succeeded lands (see
// console/articles/result_guard.h). Query fields: did (added, changed,
// deleted, moved, approved, withdrawn), NewsID (repeated) and CategoryID
// (the list it came from). The message is the engine's own text for `did`,
// read from the site's language file; each article still stored shows its
// title, public address and live state, with links back.
#include <algorithm>

#include "console/articles/publish_state.h"
#include "console/articles/result_guard.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "console/frame/record_id.h"
#include "console/frame/render.h"
#include "front/page_texts.h"
#include "store/articles.h"

namespace orvo::console {

namespace {

// The engine's message keys, with its built-in texts for a file that lacks them.
const std::vector<front::BuiltinText>& engine_messages() {
  static const std::vector<front::BuiltinText> texts = {
      {"NewsSave_News_AddSucceed", "The article has been added.", "文章添加成功。"},
      {"NewsSave_News_ModifySucceed", "The article has been changed.", "文章修改成功。"},
      {"NewsSave_News_DelSucceed", "The selected articles have been deleted.", "所选文章已删除。"},
      {"NewsSave_News_MoveNews", "The selected articles have been moved.", "所选文章已移动。"},
      {"NewsSave_News_AuditingNews", "The selected articles have been approved.",
       "所选文章已审核。"},
      {"NewsSave_News_UNAuditingNews", "The selected articles have been withdrawn.",
       "所选文章已取消审核。"},
  };
  return texts;
}

const char* message_key(const std::string& did) {
  const struct {
    const char* did;
    const char* key;
  } keys[] = {
      {"added", "NewsSave_News_AddSucceed"},      {"changed", "NewsSave_News_ModifySucceed"},
      {"deleted", "NewsSave_News_DelSucceed"},    {"moved", "NewsSave_News_MoveNews"},
      {"approved", "NewsSave_News_AuditingNews"}, {"withdrawn", "NewsSave_News_UNAuditingNews"}};
  for (const auto& k : keys)
    if (did == k.did) return k.key;
  return nullptr;
}

// The engine's texts mark up with "[b]" for "<b>"; here they are plain text.
std::string plain_message(std::string text) {
  std::replace(text.begin(), text.end(), '[', '<');
  std::replace(text.begin(), text.end(), ']', '>');
  return text_of_html(text);
}

std::vector<std::string> ids_of(const host::Request& fields) {
  std::vector<std::string> ids;
  for (int i = 1; i <= fields.count("NewsID"); ++i)
    if (whole_id(fields.item("NewsID", i))) ids.push_back(fields.item("NewsID", i));
  return ids;
}

}  // namespace

host::SiteAnswer done_page(Frame& frame) {
  const Texts& t = frame.texts();
  const std::string did = frame.fields().value("did");
  const char* key = message_key(did);
  const front::PageTexts messages(engine_messages(), "",
                                  frame.setup().site_root / "admin" / "language" / frame.language(),
                                  frame.language());
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  const std::vector<std::string> ids = ids_of(frame.fields());
  View articles = View::list();
  std::string gone, chain = frame.fields().value("CategoryID");
  for (const std::string& id : ids) {
    store::Cursor row = store::articles::review_place(frame.db(), std::stoll(id));
    if (row.eof()) {
      gone += (gone.empty() ? "" : ", ") + id;
      continue;
    }
    const std::string its_chain = row.field("CategoryID").text();
    const std::string address =
        public_article_url(frame.db(), frame.site_url(), its_chain, row.field("DatePath").text(),
                           row.field("FileName").text());
    if (chain.empty() && ids.size() == 1) chain = its_chain;
    articles.add(View()
                     .set("news_id", id)
                     .set("title", row.field("Title").text())
                     .set("public_url", address)
                     .set("edit_url", article_editor_url(id))
                     .set("publish", publish_state_view(frame, id, address)));
  }
  const CategoryNode* category = find_chain(tree, chain);
  View view = frame.view(t("DoneTitle"));
  view.set("notice", key ? plain_message(messages(key)) : "")
      .set("did", key ? did : "")
      .set("articles", articles)
      .set("gone", gone.empty() ? "" : t.format("DoneArticles", {gone}))
      .set("publish_texts", publish_state_texts(t))
      .set("list_url", category ? article_list_url(category->name, category->chain)
                                : std::string("/admin/news/NewsManage.asp"))
      .set("add_url", category ? new_article_url(category->name, category->chain)
                               : std::string("/admin/news/NewsAdd.asp"));
  return frame.page("done", view);
}

}  // namespace orvo::console
