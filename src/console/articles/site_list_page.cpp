// NewsManage.asp without a category: the articles and drafts of every
// category, with their states, sorted by any column and paged forwards and
// back. A category chosen in its filter opens that category's own list.
#include "base/escape.h"
#include "console/articles/publish_state.h"
#include "console/articles/site_list.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"

namespace orvo::console {

namespace {

constexpr const char* kListPath = "/admin/news/NewsManage.asp";

// The list's address with the filter, sorted as asked, on `page`.
std::string list_url(const SiteListFilter& f, SiteListFilter::Column sort, bool descending,
                     long page) {
  std::string url =
      std::string(kListPath) + "?sort=" + sort_name(sort) + "&dir=" + (descending ? "desc" : "asc");
  if (*shown_name(f.shown)) url += std::string("&State=") + shown_name(f.shown);
  if (!f.search.empty()) url += "&q=" + text::encode_url_component(f.search);
  if (page > 1) url += "&Page=" + std::to_string(page);
  return url;
}

const char* state_key(const std::string& state) {
  if (state == "draft") return "StateDraft";
  if (state == "review") return "StateReview";
  if (state == "scheduled") return "StateScheduledChoice";
  if (state == "published") return "StatePublished";
  return "StateWithdrawn";
}

View sort_headers(const Texts& t, const SiteListFilter& f) {
  const char* labels[] = {"Title", "Category", "State", "Author", "Date", "ChangedByColumn"};
  View items = View::list();
  size_t i = 0;
  for (const SiteListFilter::Column c : sort_columns()) {
    const bool current = c == f.sort;
    // A click on the sorted column turns its order round; another column starts ascending.
    const bool descending = current && !f.descending;
    items.add(View()
                  .set("name", sort_name(c))
                  .set("label", t(labels[i++]))
                  .set("url", list_url(f, c, descending, 1))
                  .set("sorted", current ? (f.descending ? "descending" : "ascending") : ""));
  }
  return items;
}

View state_choices(const Texts& t, SiteListFilter::Shown shown) {
  using Shown = SiteListFilter::Shown;
  View items = View::list();
  for (const Shown s : {Shown::kAll, Shown::kDraft, Shown::kReview, Shown::kScheduled,
                        Shown::kPublished, Shown::kWithdrawn})
    items.add(View()
                  .set("value", shown_name(s))
                  .set("label", t(s == Shown::kAll ? "StateAll" : state_key(shown_name(s))))
                  .set("selected", s == shown));
  return items;
}

std::string state_text(const Texts& t, const SiteListRow& row) {
  if (row.state == "scheduled") return t.format("StateScheduledAt", {row.publish_at});
  return t(state_key(row.state));
}

View row_items(Frame& frame, const SiteListPage& result, const std::vector<CategoryNode>& tree) {
  const Texts& t = frame.texts();
  const std::string site = frame.site_url();
  View items = View::list();
  for (const SiteListRow& row : result.rows) {
    const CategoryNode* category = find_chain(tree, row.chain);
    View item;
    item.set("draft", row.draft)
        .set("id", row.id)
        .set("title", row.title.empty() ? t("Untitled") : row.title)
        .set("chain", row.chain)
        .set("category", category ? category->name : row.chain)
        .set("state", row.state)
        .set("state_text", state_text(t, row))
        .set("writer", row.writer)
        .set("date", row.date)
        .set("changed_by", row.changed_by)
        .set("changed_at", row.changed_at);
    if (row.draft) {
      item.set("edit_url", "/admin/news/NewsAdd.asp?DraftID=" + row.id);
    } else {
      const std::string public_url =
          public_article_url(frame.db(), site, row.chain, row.date_path, row.file_name);
      item.set("edit_url", article_editor_url(row.id))
          .set("public_url", public_url)
          .set("publish", publish_state_view(frame, row.id, public_url));
    }
    items.add(item);
  }
  return items;
}

}  // namespace

host::SiteAnswer site_list_page(Frame& frame) {
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  const SiteListFilter filter = site_list_filter_of(frame.fields());
  const Texts& t = frame.texts();
  const SiteListPage result = list_site(frame.db(), filter);

  View categories = View::list();
  for (const CategoryNode& node : tree)
    categories.add(View()
                       .set("id", node.id)
                       .set("chain", node.chain)
                       .set("name", node.name)
                       .set("indent", indent_of(node.depth)));
  View view = frame.view(t("AllArticlesTitle"));
  view.set("everywhere", true)
      .set("categories", categories)
      .set(
          "sort",
          View().set("name", sort_name(filter.sort)).set("dir", filter.descending ? "desc" : "asc"))
      .set("search", filter.search)
      .set("states", state_choices(t, filter.shown))
      .set("columns", sort_headers(t, filter))
      .set("summary", t.format("SitePage", {std::to_string(result.page)}))
      .set("add_url", "/admin/news/NewsAdd.asp")
      .set("rows", row_items(frame, result, tree))
      .set("has_rows", !result.rows.empty())
      .set("publish_texts", publish_state_texts(t))
      .set("prev_url",
           result.page > 1 ? list_url(filter, filter.sort, filter.descending, result.page - 1) : "")
      .set("next_url", result.has_next
                           ? list_url(filter, filter.sort, filter.descending, result.page + 1)
                           : "");
  return frame.page("list", view);
}

}  // namespace orvo::console
