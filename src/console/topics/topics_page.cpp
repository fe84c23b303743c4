// The topics page: the special-topic categories (folder and extension),
// changed here by administrators, and the topics of the chosen category,
// which the administration page adds, changes, deletes and rewrites: their
// forms post there with `result` "Specialty".
#include "base/escape.h"
#include "base/text.h"
#include "console/frame/pages.h"
#include "console/frame/render.h"
#include "console/topics/topic_categories.h"
#include "store/topics.h"

namespace orvo::console {

namespace {

constexpr const char* kPath = "/admin/Specialty/SpecialtyManage.asp";
constexpr const char* kAdmin = "Admin";

std::string page_url(const std::string& specialty_id) {
  return std::string(kPath) + "?SpecialtyID=" + text::encode_url_component(specialty_id);
}

// Keeps the field names as keys and swaps each text name for its wording, so a message can stand
// at its field.
View problem_texts(const Texts& t, const std::map<std::string, std::string>& problems) {
  View v;
  for (const auto& [field, name] : problems) v.set(field, t(name));
  return v;
}

View category_items(const std::vector<TopicCategory>& all, const std::string& chosen) {
  View items = View::list();
  for (const TopicCategory& c : all)
    items.add(View()
                  .set("id", c.id)
                  .set("path", c.path)
                  .set("ext", c.ext)
                  .set("current", c.id == chosen)
                  .set("url", page_url(c.id)));
  return items;
}

// The topics of the category, newest first, with their page and article count.
View topic_items(Frame& frame, const TopicCategory& category) {
  const std::string site = frame.site_url();
  View items = View::list();
  for (store::Cursor c = store::topics::listed(frame.db(), std::stoll(category.id)); !c.eof();
       c.next()) {
    const std::string id = c.field("id").text();
    const std::string file = c.field("FileName").text();
    // With path "travel", extension "html" and file "rome", `file` becomes "rome.html" and
    // `public_url` the site URL followed by "travel/rome.html". No slash is added after the site
    // URL, so it has to end in one. The parts are encoded one by one, which keeps the joining "/"
    // and "." as they are.
    items.add(View()
                  .set("id", id)
                  .set("title", c.field("Title").text())
                  .set("file", file + "." + category.ext)
                  .set("date", c.field("InputDate").text())
                  .set("articles", c.field("articles").text())
                  .set("edit_url", page_url(category.id) + "&SpecialtyNewsID=" + id)
                  .set("public_url", safe_link(site + text::encode_link_component(category.path) +
                                               "/" + text::encode_link_component(file) + "." +
                                               text::encode_link_component(category.ext))));
  }
  return items;
}

// Status 303 makes the browser fetch `location` with GET, so reloading the resulting page does not
// post the form again.
host::SiteAnswer redirect_to(const std::string& location) {
  host::SiteAnswer answer;
  answer.status = 303;
  answer.location = location;
  return answer;
}

// The page shows the category `shown.category.id` names (or the form of a new one).
std::optional<TopicCategory> chosen_category(Frame& frame, const TopicsShown& shown) {
  // An empty ID and one with no stored row both give nullopt; `topics_with` then leaves out the
  // topic list and the topic form.
  return shown.category.id.empty() ? std::nullopt
                                   : load_topic_category(frame.db(), shown.category.id);
}

// Goes through three gates before it writes: the field check (400), the question about a move
// (409), then the save and a redirect. Both refusals draw the page from `shown`, so the typed
// values survive.
host::SiteAnswer save_category(Frame& frame) {
  const host::Request& f = frame.fields();
  TopicsShown shown;
  // Only the ID is trimmed. Folder and extension stay as typed, so the check judges the very text
  // that would be saved.
  shown.category = {std::string(text::trim(f.value("SpecialtyID"))), f.value("SpecialtyPath"),
                    f.value("FileExt")};
  shown.category_problems = check_topic_category(frame.db(), shown.category);
  if (!shown.category_problems.empty()) {
    shown.problem = frame.texts()(
        shown.category_problems.contains("SpecialtyID") ? "TopicCatGone" : "TopicCatRefused");
    shown.status = 400;
    return topics_with(frame, shown);
  }
  const auto stored =
      shown.category.id.empty() ? std::nullopt : load_topic_category(frame.db(), shown.category.id);
  // The pages already written stay in the old folder: nothing moves silently.
  const bool moves = stored &&
                     (stored->path != shown.category.path || stored->ext != shown.category.ext) &&
                     topic_count(frame.db(), stored->id) > 0;
  if (moves && f.value("ConfirmMove") != "1") {
    shown.rename_ask = frame.texts().format(
        "TopicCatMoveAsk",
        {stored->path + "/*." + stored->ext, shown.category.path + "/*." + shown.category.ext});
    shown.status = 409;
    return topics_with(frame, shown);
  }
  // Throws when the row or the folder cannot be made, so the redirect that reports success is
  // reached only after both exist.
  const std::string id = save_topic_category(frame.db(), shown.category, frame.setup().site_root);
  return redirect_to(page_url(id) + (moves ? "&Done=moved" : "&Done=saved"));
}

host::SiteAnswer delete_category(Frame& frame) {
  const std::string id(text::trim(frame.fields().value("SpecialtyID")));
  TopicsShown shown;
  if (!load_topic_category(frame.db(), id)) {
    shown.problem = frame.texts()("TopicCatGone");
    shown.status = 404;
    return topics_with(frame, shown);
  }
  // The emptiness test belongs to the deletion itself; counting here beforehand would let a topic
  // added in between lose its category.
  if (!delete_topic_category(frame.db(), id)) {
    // Keeps the category chosen, so the page lists the topics that stand in the way of the
    // deletion.
    shown.category.id = id;
    shown.problem =
        frame.texts().format("TopicCatNotEmpty", {std::to_string(topic_count(frame.db(), id))});
    shown.status = 409;
    return topics_with(frame, shown);
  }
  return redirect_to(std::string(kPath) + "?Done=deleted");
}

// `done` comes from the query string. It only selects among fixed texts, and an unknown value
// gives no notice.
std::string notice_of(const Texts& t, const std::string& done) {
  return done == "saved"     ? t("TopicCatSaved")
         : done == "moved"   ? t("TopicCatMoved")
         : done == "deleted" ? t("TopicCatDeleted")
                             : "";
}

}  // namespace

// Draws the whole page from `shown`, for plain views and for refusals, those of `TopicGuard`
// included. It reads `frame.user()` without a test, so callers must have a user. Categories are
// read afresh here, after whatever the caller changed.
host::SiteAnswer topics_with(Frame& frame, const TopicsShown& shown) {
  const Texts& t = frame.texts();
  const bool admin = frame.user()->purview == kAdmin;
  const std::optional<TopicCategory> chosen = chosen_category(frame, shown);
  // A refused category form shows what was typed, not the stored values.
  const TopicCategory& typed = shown.category_problems.empty() && shown.rename_ask.empty() && chosen
                                   ? *chosen
                                   : shown.category;
  const std::vector<TopicCategory> all = topic_categories(frame.db());
  View view = frame.view(t("TopicsTitle"));
  view.set("notice", shown.notice)
      .set("problem", shown.problem)
      .set("admin", admin)
      .set("categories", category_items(all, shown.category.id))
      .set("has_categories", !all.empty())
      .set("category", View()
                           .set("id", typed.id)
                           .set("path", typed.path)
                           .set("ext", typed.ext)
                           .set("is_new", typed.id.empty())
                           .set("rename_ask", shown.rename_ask)
                           .set("errors", problem_texts(t, shown.category_problems)));
  if (chosen) {
    const TopicForm& topic = shown.topic;
    const View topics = topic_items(frame, *chosen);
    // `topic_items` starts from `View::list()`, so the value holds a list even when the category
    // has no topics, and `std::get` finds the type it asks for.
    const bool has_topics = std::get<View::Items>(topics.value()).size() > 0;
    view.set("chosen", View()
                           .set("id", chosen->id)
                           .set("path", chosen->path)
                           .set("ext", chosen->ext)
                           .set("label", t.format("TopicCatLabel", {chosen->path, chosen->ext}))
                           .set("topics", topics)
                           .set("has_topics", has_topics))
        .set("topic",
             View()
                 .set("id", topic.topic_id)
                 .set("is_new", topic.topic_id.empty())
                 .set("legend", topic.topic_id.empty() ? t("TopicAdd")
                                                       : t.format("TopicChange", {topic.title}))
                 .set("action", topic.topic_id.empty() ? "add" : "modify")
                 .set("title", topic.title)
                 .set("file_name", topic.file_name)
                 .set("templet", topic.templet)
                 .set("errors", problem_texts(t, shown.topic_problems)));
  }
  return frame.page("topics", view, shown.status);
}

// A POST may save or delete a category, and one with any other action falls through to the plain
// view. The view takes the category from `SpecialtyID` and, for a change, the topic from
// `SpecialtyNewsID`.
host::SiteAnswer topics_page(Frame& frame) {
  const Texts& t = frame.texts();
  const host::Request& f = frame.fields();
  if (frame.request().method == "POST") {
    // Folders and extensions name every topic page: administrators only.
    if (frame.user()->purview != kAdmin)
      return frame.page("message", frame.view(t("TopicCatAdminOnly")), 403);
    const std::string action = f.value("action");
    if (action == "save-category") return save_category(frame);
    if (action == "delete-category") return delete_category(frame);
  }
  TopicsShown shown;
  shown.category.id = std::string(text::trim(f.value("SpecialtyID")));
  shown.notice = notice_of(t, f.value("Done"));
  if (!shown.category.id.empty() && !load_topic_category(frame.db(), shown.category.id)) {
    shown.problem = t("TopicCatGone");
    shown.status = 404;
    // With the unknown ID left in place, `topics_with` would find no stored category and show the
    // form with that ID, as a change and not as a new category.
    shown.category.id.clear();
    return topics_with(frame, shown);
  }
  shown.topic.specialty_id = shown.category.id;
  const std::string topic_id(text::trim(f.value("SpecialtyNewsID")));
  if (!topic_id.empty()) {
    // The topic must belong to the category in the same address. If topic 12 lies in category 5,
    // asking for it under category 3 gives 404, and the page still shows category 3 with an empty
    // topic form.
    const auto stored = load_topic(frame.db(), topic_id);
    if (stored && stored->specialty_id == shown.category.id) {
      shown.topic = *stored;
    } else {
      shown.problem = t("TopicGone");
      shown.status = 404;
    }
  }
  return topics_with(frame, shown);
}

}  // namespace orvo::console
