// /admin/news/NewsRevisions.asp?NewsID=N: the article's kept versions,
// newest first under its current one, the changes between any two of them
// (`From`, `To`: a RevNo or "current"; by default the newest kept version
// and the current one), and a button per version that restores it. A
// restore is the editor's Modify of that version's text, sent to the
// administration page on the current version: its permission check holds,
// and the text it replaces is kept as a version in turn.
#include <map>

#include "console/articles/article_fields.h"
#include "console/articles/diff_view.h"
#include "console/articles/revision_form.h"
#include "console/frame/category_tree.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "store/articles.h"
#include "store/revisions.h"

namespace orvo::console {

namespace {

constexpr const char* kCurrent = "current";

struct Version {
  std::string rev, by, at, title, content;
  ArticleForm form;
};

// The current version first, then the kept ones, newest first.
std::vector<Version> versions_of(store::Database& db, const ArticleForm& current) {
  store::Cursor row = store::articles::whole_row(db, current.news_id);
  std::string by = row.field("ChangedBy").text(), at = row.field("ChangedAt").text();
  // Unchanged since it was written: its writer made it.
  if (by.empty() && at.empty())
    by = row.field("InputUser").text(), at = row.field("InputDate").text();
  std::vector<Version> all{{kCurrent, by, at, current.title, current.content, current}};
  for (store::Cursor c = store::revisions::newest_first(db, row.field("NewsID").integer());
       !c.eof(); c.next())
    all.push_back({c.field("RevNo").text(), c.field("ChangedBy").text(),
                   c.field("ChangedAt").text(), c.field("Title").text(), c.field("Content").text(),
                   revision_form(current, c)});
  return all;
}

const Version* find(const std::vector<Version>& all, const std::string& rev) {
  for (const Version& v : all)
    if (v.rev == rev) return &v;
  return nullptr;
}

View rows(const Frame& frame, const std::vector<Version>& all, const std::string& from,
          const std::string& to) {
  const Texts& t = frame.texts();
  View items = View::list();
  for (const Version& v : all) {
    const bool current = v.rev == kCurrent;
    View item;
    item.set("rev", v.rev)
        .set("label", current ? t("CurrentVersion") : v.rev)
        .set("by", v.by)
        .set("at", v.at)
        .set("title", v.title)
        .set("from", v.rev == from)
        .set("to", v.rev == to)
        .set("current", current);
    if (!current)
      item.set("restore_label", t.format("RestoreLabel", {v.rev}))
          .set("fields", hidden_article_fields(v.form));
    items.add(std::move(item));
  }
  return items;
}

}  // namespace

host::SiteAnswer revisions_page(Frame& frame, FormTokens& tokens) {
  const Texts& t = frame.texts();
  const std::string news_id = frame.fields().value("NewsID");
  std::optional<ArticleForm> current = stored_article_form(frame.db(), news_id);
  if (!current) {
    View view = frame.view(t("Revisions"));
    view.set("problem", t.format("NoSuchArticle", {news_id}));
    return frame.page("revisions", view, 404);
  }
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  if (const CategoryNode* node = find_chain(tree, current->chain))
    current->category_name = node->name;
  const std::vector<Version> all = versions_of(frame.db(), *current);
  std::string from = frame.fields().value("From"), to = frame.fields().value("To");
  if (!find(all, from)) from = all.size() > 1 ? all[1].rev : "";
  if (!find(all, to)) to = kCurrent;
  View view = frame.view(t.format("RevisionsTitle", {current->title}));
  view.set("news_id", news_id)
      .set("editor_url", article_editor_url(news_id))
      .set("has_revisions", all.size() > 1)
      .set("versions", rows(frame, all, from, to))
      .set("token", tokens.issue(frame.request().session_id));
  const Version* a = find(all, from);
  const Version* b = find(all, to);
  if (a && b && a != b) {
    const auto label = [&](const Version& v) {
      return v.rev == kCurrent ? t("CurrentVersion") : v.rev;
    };
    view.set("changes",
             View()
                 .set("heading", t.format("ChangesTitle", {label(*a), label(*b)}))
                 .set("title", View().set("pieces", diff_pieces(a->title, b->title)))
                 .set("body", View().set("pieces", diff_pieces(a->content, b->content))));
  }
  return frame.page("revisions", view);
}

}  // namespace orvo::console
