/*
 * Shows one page of a category's articles, filtered as the request asks. list_page reads the
 * filter, finds its category in the tree, has list_articles fetch the rows and gathers the view
 * from them. The filter makes a round trip: it goes back into the search fields and, through
 * with_filters, into the page links, so paging keeps the same selection. A request whose category
 * is not in the tree is handed to site_list_page.
 */
#include "base/escape.h"
#include "console/articles/article_filter.h"
#include "console/articles/publish_state.h"
#include "console/frame/links.h"
#include "console/frame/page_links.h"
#include "console/frame/pages.h"

namespace orvo::console {

namespace {

std::string with_filters(const ArticleFilter& f, const std::string& name) {
  std::string url = article_list_url(name, f.chain);
  // Empty values are left out, so only active filters lengthen the address: pending articles
  // searched for "cup" add "&State=pending&q=cup". Values are encoded because a typed "&" would
  // otherwise start a new field.
  const auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) url += std::string("&") + key + "=" + text::encode_url_component(value);
  };
  add("Sub", f.with_subcategories ? "1" : "");
  add("State", f.state == ArticleFilter::State::kApproved  ? "approved"
               : f.state == ArticleFilter::State::kPending ? "pending"
                                                           : "");
  add("q", f.search);
  add("Author", f.author);
  add("From", f.from);
  add("To", f.to);
  return url;
}

View state_choices(const Texts& t, ArticleFilter::State state) {
  using State = ArticleFilter::State;
  View items = View::list();
  // The values match what with_filters writes for `State`; the empty one stands for all articles,
  // which with_filters leaves out.
  const struct {
    const char* value;
    const char* key;
    State state;
  } choices[] = {{"", "StateAll", State::kAll},
                 {"approved", "StateApproved", State::kApproved},
                 {"pending", "StatePending", State::kPending}};
  for (const auto& c : choices)
    items.add(
        View().set("value", c.value).set("label", t(c.key)).set("selected", c.state == state));
  return items;
}

View row_items(Frame& frame, const ArticlePage& result, const std::string& chain,
               const std::vector<CategoryNode>& tree) {
  const Texts& t = frame.texts();
  const std::string site = frame.site_url();
  View items = View::list();
  for (const ArticleRow& row : result.rows) {
    // Looked up for each row because a list with subcategories mixes chains. A row whose category
    // is not in the tree shows its bare chain as the category.
    const CategoryNode* category = find_chain(tree, row.chain);
    const std::string public_url =
        public_article_url(frame.db(), site, row.chain, row.date_path, row.file_name);
    items.add(View()
                  .set("news_id", row.news_id)
                  .set("title", row.title)
                  .set("edit_url", article_editor_url(row.news_id))
                  .set("date", row.date)
                  .set("author", row.author)
                  .set("approved", row.approved)
                  .set("state", t(row.approved ? "StateApproved" : "StatePending"))
                  .set("page_no", row.page_no)
                  .set("clicks", row.clicks)
                  .set("reviews", row.reviews)
                  .set("reviews_url", reviews_url(row.news_id))
                  .set("other_category", row.chain != chain)
                  .set("category", category ? category->name : row.chain)
                  .set("public_url", public_url)
                  .set("publish", publish_state_view(frame, row.news_id, public_url)));
  }
  return items;
}

}  // namespace

host::SiteAnswer list_page(Frame& frame) {
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  const ArticleFilter filter = filter_of(frame.fields());
  const CategoryNode* category = find_chain(tree, filter.chain);
  // Must precede the uses of `category` below, which dereference it without a further test.
  if (!category) return site_list_page(frame);
  const Texts& t = frame.texts();
  // Bad dates do not stop the page: it is still built from this result, with the problem text
  // added.
  const ArticlePage result = list_articles(frame.db(), filter);
  const std::string url = with_filters(filter, category->name);

  View targets = View::list();
  // Moving into the list's own category is refused by the engine.
  for (const CategoryNode& node : tree)
    if (node.chain != category->chain)
      targets.add(
          View().set("id", node.id).set("name", node.name).set("indent", indent_of(node.depth)));

  View view = frame.view(t.format("ListTitle", {category->name}));
  // `reset_url` is built from the category alone and so drops the filters, while the page links
  // extend `url` and keep them. Page numbers come from the result, not from the request.
  view.set("choose", false)
      .set("filter", View()
                         .set("chain", filter.chain)
                         .set("category_name", category->name)
                         .set("sub", filter.with_subcategories)
                         .set("search", filter.search)
                         .set("author", filter.author)
                         .set("from", filter.from)
                         .set("to", filter.to))
      .set("states", state_choices(t, filter.state))
      .set("problem", result.bad_dates ? t("BadDates") : "")
      .set("summary",
           t.format("ListSummary", {std::to_string(result.total), std::to_string(result.page),
                                    std::to_string(result.pages)}))
      .set("reset_url", article_list_url(category->name, category->chain))
      .set("add_url", new_article_url(category->name, category->chain))
      .set("rows", row_items(frame, result, filter.chain, tree))
      .set("has_rows", !result.rows.empty())
      .set("publish_texts", publish_state_texts(t))
      .set("targets", targets)
      .set("has_pages", result.pages > 1)
      .set("pages", page_links(result.page, result.pages, url + "&Page="));
  return frame.page("list", view);
}

}  // namespace orvo::console
