/*
 * Builds the console's home from separate reads: categories, error lines new to the user, latest
 * articles, publish queue, unsaved texts and drafts. The category tree is read once and passed on,
 * so that articles and drafts, which carry only a chain, can be shown with a category name. The
 * lists go into the view beside `has_...` flags that tell whether they are empty. A logged-in user
 * is required, as `home_page` and `set_drafts` read `frame.user()` without testing it.
 */
#include "console/articles/autosave_view.h"
#include "console/articles/draft_controls.h"
#include "console/articles/draft_rights.h"
#include "console/frame/category_tree.h"
#include "console/frame/event_marks.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "store/articles.h"
#include "store/publish_queue.h"

namespace orvo::console {

namespace {

constexpr int kLatest = 10;

View latest_items(Frame& frame, const std::vector<CategoryNode>& tree) {
  View items = View::list();
  for (store::Cursor c = store::articles::newest(frame.db(), kLatest); !c.eof(); c.next()) {
    const std::string id = c.field("NewsID").text();
    // An article's `CategoryID` holds the category's chain, so the lookup is by chain and not by
    // id. When no category has that chain, the raw value is shown instead.
    const CategoryNode* category = find_chain(tree, c.field("CategoryID").text());
    const bool approved = c.field("Auditing").truth();
    items.add(View()
                  .set("news_id", id)
                  .set("title", c.field("Title").text())
                  .set("edit_url", article_editor_url(id))
                  .set("category", category ? category->name : c.field("CategoryID").text())
                  .set("date", c.field("InputDate").text())
                  .set("approved", approved)
                  .set("state", frame.texts()(approved ? "StateApproved" : "StatePending")));
  }
  return items;
}

// "Publish queue: 3 pages, oldest 1.2 s": what the site does not show yet.
std::string queue_text(Frame& frame) {
  const store::publish_queue::Stats queue = store::publish_queue::stats(frame.db());
  if (queue.length == 0) return frame.texts()("PublishQueueEmpty");
  // Tenths of a second, cut and not rounded: 1290 ms gives 12 tenths and "1.2", and 99 ms gives
  // "0.0".
  const std::int64_t tenths = queue.oldest_age_ms / 100;
  return frame.texts().format("PublishQueue",
                              {std::to_string(queue.length),
                               std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)});
}

// The drafts the home lists: those waiting for review, for a user who may
// publish them; a writer's own, in every state, for anyone.
View draft_items(Frame& frame, const std::vector<CategoryNode>& tree,
                 const std::vector<store::drafts::Draft>& drafts) {
  View items = View::list();
  for (const store::drafts::Draft& d : drafts) {
    const CategoryNode* category = find_chain(tree, d.chain);
    // A draft without a title shows its number in brackets, "(12)" for draft 12, so that its entry
    // still has a text.
    items.add(View()
                  .set("id", std::to_string(d.id))
                  .set("title", d.title.empty() ? "(" + std::to_string(d.id) + ")" : d.title)
                  .set("open_url", draft_editor_url(std::to_string(d.id)))
                  .set("author", d.author)
                  .set("category", category ? category->name : d.chain)
                  .set("changed", d.changed_at)
                  .set("state", draft_state_text(frame.texts(), d.state))
                  .set("failed", !d.last_error.empty()));
  }
  return items;
}

void set_drafts(Frame& frame, const std::vector<CategoryNode>& tree, View& view) {
  const ConsoleUser& user = *frame.user();
  // The two rights are tested apart, so a user with both gets both lists, and his own waiting
  // draft can stand in each. Without the right a list's keys are not set at all; with it, an empty
  // list has `has_waiting` or `has_own` false.
  if (may_publish(user)) {
    const auto waiting = store::drafts::in_state(frame.db(), store::drafts::kReview);
    view.set("review_list", true)
        .set("has_waiting", !waiting.empty())
        .set("waiting", draft_items(frame, tree, waiting));
  }
  if (may_keep_drafts(user)) {
    const auto own = store::drafts::of_author(frame.db(), user.name);
    view.set("own_list", true)
        .set("has_own", !own.empty())
        .set("own", draft_items(frame, tree, own));
  }
}

}  // namespace

View category_items(const std::vector<CategoryNode>& tree) {
  View items = View::list();
  for (const CategoryNode& node : tree)
    items.add(View()
                  .set("id", node.id)
                  .set("chain", node.chain)
                  .set("name", node.name)
                  .set("depth", node.depth)
                  .set("indent", indent_of(node.depth))
                  .set("selected", false)
                  .set("add_url", new_article_url(node.name, node.chain))
                  .set("list_url", article_list_url(node.name, node.chain)));
  return items;
}

host::SiteAnswer home_page(Frame& frame) {
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  // This only counts: the user's marks stay where they are, so the number does not drop until the
  // log is read through `read_event_lines`.
  const long errors = new_event_lines(frame.db(), frame.setup().event_log, frame.user()->name);
  View view = frame.view(frame.texts()("HomeTitle"));
  view.set("categories", category_items(tree))
      .set("has_categories", !tree.empty())
      .set("first_chain", tree.empty() ? "" : tree.front().chain);
  const View latest = latest_items(frame, tree);
  // `std::get` throws if the value is not a list, so `latest_items` must return one made by
  // `View::list()` even when there are no articles.
  view.set("has_latest", !std::get<View::Items>(latest.value()).empty()).set("latest", latest);
  view.set("has_new_errors", errors > 0)
      .set("new_errors_text", frame.texts().format("NewErrors", {std::to_string(errors)}))
      .set("queue_text", queue_text(frame));
  const View unsaved = unsaved_texts(frame);
  view.set("has_unsaved", !std::get<View::Items>(unsaved.value()).empty()).set("unsaved", unsaved);
  set_drafts(frame, tree, view);
  return frame.page("home", view);
}

}  // namespace orvo::console
