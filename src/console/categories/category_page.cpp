// The Categories page: the tree, and the form that adds, changes and
// deletes a category. For users of class "Admin" only.
#include <algorithm>

#include "base/text.h"
#include "console/categories/category_form.h"
#include "console/frame/category_tree.h"
#include "console/frame/pages.h"
#include "site/site_paths.h"

namespace orvo::console {

namespace {

constexpr const char* kPath = "/admin/news/CategoryManage.asp";

// The form's fields with their labels, values and reasons, in page order.
View field_items(const Texts& t, const CategoryForm& form, const FieldProblems& problems) {
  const struct {
    const char* name;
    const char* label;
    const std::string& value;
    bool long_text;
  } fields[] = {{"CategoryName", "CatName", form.name, false},
                {"CategoryPath", "CatFolder", form.path, false},
                {"FileExt", "CatExt", form.ext, false},
                {"PageSize", "CatPageSize", form.page_size, false},
                {"UpParentCategory", "CatUpParent", form.up_parent, false},
                {"NewsTemplet", "CatNewsTemplet", form.news_templet, true},
                {"CategoryIndexTemplet", "CatIndexTemplet", form.index_templet, true},
                {"CategorySubPageTemplet", "CatSubPageTemplet", form.subpage_templet, true}};
  View items = View::list();
  for (const auto& f : fields) {
    const auto problem = problems.find(f.name);
    items.add(View()
                  .set("name", f.name)
                  .set("label", t(f.label))
                  .set("value", f.value)
                  .set("long", f.long_text)
                  .set("problem", problem == problems.end() ? "" : t(problem->second)));
  }
  return items;
}

// The tree for the parent choice: a category cannot sit below itself.
View parent_items(const std::vector<CategoryNode>& tree, const CategoryForm& form) {
  View items = View::list();
  for (const CategoryNode& node : tree) {
    const std::vector<std::string> ids = site::split_chain(node.chain);
    if (!form.id.empty() && std::find(ids.begin(), ids.end(), form.id) != ids.end()) continue;
    items.add(View()
                  .set("id", node.id)
                  .set("name", node.name)
                  .set("indent", indent_of(node.depth))
                  .set("selected", node.id == form.parent_id));
  }
  return items;
}

// What the page shows besides the form: a notice, a problem, and whether it
// asks to confirm a folder change or offers to regenerate the category.
struct Shown {
  std::string notice{}, problem{};
  int status = 200;
  std::string rename_ask{};  // the question, "" when none
  bool offer_regen = false;
};

host::SiteAnswer show(Frame& frame, const CategoryForm& form, const FieldProblems& problems,
                      const Shown& shown) {
  const std::string_view notice = shown.notice, problem = shown.problem;
  const Texts& t = frame.texts();
  const std::vector<CategoryNode> tree = category_tree(frame.db());
  View nodes = View::list();
  for (const CategoryNode& node : tree)
    nodes.add(View()
                  .set("id", node.id)
                  .set("name", node.name)
                  .set("depth", node.depth)
                  .set("indent", indent_of(node.depth))
                  .set("current", node.id == form.id)
                  .set("edit_url", std::string(kPath) + "?CategoryID=" + node.id)
                  .set("add_url", std::string(kPath) + "?ParentID=" + node.id));
  const auto parent = problems.find("ParentID");
  View view = frame.view(t("CatTitle"));
  view.set("tree", nodes)
      .set("has_tree", !tree.empty())
      .set("changing", !form.id.empty())
      .set("id", form.id)
      .set("top_selected", form.parent_id == "0")
      .set("parents", parent_items(tree, form))
      .set("parent_problem", parent == problems.end() ? "" : t(parent->second))
      .set("fields", field_items(t, form, problems))
      .set("notice", notice)
      .set("problem", !problem.empty()                  ? std::string(problem)
                      : problems.contains("CategoryID") ? t("CatGone")  // no field to mark
                      : problems.empty()                ? ""
                                                        : t("CatRefused"))
      .set("rename_ask", shown.rename_ask)
      .set("regen_url", shown.offer_regen && !form.id.empty()
                            ? "/admin/news/NewsRef.asp?CategoryID=" + form.id
                            : "");
  return frame.page("categories", view, shown.status);
}

CategoryForm new_form(const std::string& parent_id) {
  CategoryForm form;
  form.parent_id = parent_id.empty() ? "0" : parent_id;
  form.ext = "htm";
  form.page_size = "20";
  return form;
}

host::SiteAnswer saved_redirect(const std::string& id, const char* what) {
  host::SiteAnswer answer;
  answer.status = 303;
  answer.location = std::string(kPath) + "?CategoryID=" + id + "&Done=" + what;
  return answer;
}

host::SiteAnswer save(Frame& frame) {
  const CategoryForm form = category_form_of(frame.fields());
  const FieldProblems problems = check_category(frame.db(), form);
  if (!problems.empty()) return show(frame, form, problems, {.status = 400});
  const auto stored = form.id.empty() ? std::nullopt : load_category(frame.db(), form.id);
  // The pages already written stay in the old folder: nothing moves silently.
  const bool moves = stored && (stored->path != form.path || stored->parent_id != form.parent_id);
  if (moves && frame.fields().value("ConfirmRename") != "1")
    return show(frame, form, {},
                {.status = 409,
                 .rename_ask = frame.texts().format("CatRenameAsk", {stored->path, form.path})});
  return saved_redirect(save_category(frame.db(), form, frame.setup().site_root),
                        moves ? "moved" : "saved");
}

host::SiteAnswer remove(Frame& frame) {
  const std::string id(text::trim(frame.fields().value("CategoryID")));
  const auto form = load_category(frame.db(), id);
  if (!form)
    return show(frame, new_form("0"), {}, {.problem = frame.texts()("CatGone"), .status = 404});
  const CategoryContents held = category_contents(frame.db(), id);
  if (held.articles || held.subcategories || !delete_category(frame.db(), id)) {
    const CategoryContents now = category_contents(frame.db(), id);
    return show(
        frame, *form, {},
        {.problem = frame.texts().format(
             "CatNotEmpty", {std::to_string(now.articles), std::to_string(now.subcategories)}),
         .status = 409});
  }
  host::SiteAnswer answer;
  answer.status = 303;
  answer.location = std::string(kPath) + "?Done=deleted";
  return answer;
}

}  // namespace

host::SiteAnswer category_page(Frame& frame) {
  const Texts& t = frame.texts();
  // Folders and templates shape every page of the site: administrators only.
  if (frame.user()->purview != "Admin")
    return frame.page("message", frame.view(t("CatAdminOnly")), 403);
  if (frame.request().method == "POST") {
    const std::string action = frame.fields().value("action");
    if (action == "delete") return remove(frame);
    if (action == "save") return save(frame);
  }
  const std::string done = frame.fields().value("Done");
  const std::string notice = done == "saved"     ? t("CatSaved")
                             : done == "moved"   ? t("CatSavedMoved")
                             : done == "deleted" ? t("CatDeleted")
                                                 : "";
  const std::string id(text::trim(frame.fields().value("CategoryID")));
  if (!id.empty()) {
    if (const auto form = load_category(frame.db(), id))
      return show(frame, *form, {}, {.notice = notice, .offer_regen = done == "moved"});
    return show(frame, new_form("0"), {}, {.problem = t("CatGone"), .status = 404});
  }
  return show(frame, new_form(std::string(text::trim(frame.fields().value("ParentID")))), {},
              {.notice = notice});
}

}  // namespace orvo::console
