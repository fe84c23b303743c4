#include "console/categories/category_form.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/failure.h"
#include "base/text.h"
#include "console/frame/record_id.h"
#include "publish/changed_pages.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/keyed_lock.h"
#include "store/topics.h"

namespace orvo::console {

namespace {

// The stored `CategoryParent` of `id`, "0" for an empty one; nullopt without a row.
std::optional<std::string> stored_parent(store::Database& db, const std::string& id) {
  if (!whole_id(id)) return std::nullopt;
  store::Cursor c = store::categories::parent(db, std::stoll(id));
  if (c.eof()) return std::nullopt;
  const std::string parent = c.field("CategoryParent").text();
  return parent.empty() ? "0" : parent;
}

// The chain a category under `parent_id` is stored below: "0" at the top.
std::optional<std::string> parent_chain_of(store::Database& db, const std::string& parent_id) {
  if (parent_id == "0") return "0";
  const auto grand = stored_parent(db, parent_id);
  if (!grand) return std::nullopt;
  return site::category_chain(*grand, parent_id);
}

// The IDs of `UpParentCategory`, blanks around each dropped; nullopt when one
// is not a whole number.
std::optional<std::vector<std::string>> up_parent_ids(std::string_view text) {
  std::vector<std::string> ids;
  if (text::trim(text).empty()) return ids;
  for (const std::string& part : text::split(text, ',')) {
    const std::string id(text::trim(part));
    if (!whole_id(id)) return std::nullopt;
    ids.push_back(id);
  }
  return ids;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

bool folder_taken(store::Database& db, const CategoryForm& form, const std::string& parent_chain) {
  store::Cursor c = store::categories::folder_holders(
      db, form.path, parent_chain,
      form.id.empty() ? store::Value() : store::Value(std::stoll(form.id)));
  return !c.eof();
}

// A top category's folder sits beside the topic folders and the console: its
// index pages would take the names of theirs. A category that keeps the
// folder it has may keep it, so that one stored before this check can still
// be changed.
bool folder_reserved(store::Database& db, const CategoryForm& form) {
  if (whole_id(form.id) && !store::categories::has_folder(db, std::stoll(form.id), form.path).eof())
    return false;
  return text::iequals(form.path, "admin") || !store::topics::kind_with_folder(db, form.path).eof();
}

void check_parent(store::Database& db, const CategoryForm& form, FieldProblems& problems) {
  const auto parent_chain = parent_chain_of(db, form.parent_id);
  if (!parent_chain) {
    problems["ParentID"] = "CatParentMissing";
    return;
  }
  if (!form.id.empty()) {
    const std::vector<std::string> ids = site::split_chain(*parent_chain);
    // A category below itself would make its chain a circle.
    if (std::find(ids.begin(), ids.end(), form.id) != ids.end()) {
      problems["ParentID"] = "CatParentCircle";
      return;
    }
    const auto old_parent = stored_parent(db, form.id);
    const CategoryContents held = category_contents(db, form.id);
    // Its articles and sub-categories store the old chain: they would be lost.
    if (old_parent && *old_parent != *parent_chain && (held.articles || held.subcategories)) {
      problems["ParentID"] = "CatParentNotEmpty";
      return;
    }
  }
  if (!site::plain_name(form.path)) return;
  if (folder_taken(db, form, *parent_chain))
    problems["CategoryPath"] = "CatFolderTaken";
  else if (*parent_chain == "0" && folder_reserved(db, form))
    problems["CategoryPath"] = "CatFolderReserved";
}

}  // namespace

CategoryForm category_form_of(const host::Request& f) {
  CategoryForm form;
  form.id = std::string(text::trim(f.value("CategoryID")));
  form.parent_id = std::string(text::trim(f.value("ParentID")));
  if (form.parent_id.empty()) form.parent_id = "0";
  form.name = f.value("CategoryName");
  form.path = f.value("CategoryPath");
  form.ext = f.value("FileExt");
  form.page_size = std::string(text::trim(f.value("PageSize")));
  form.up_parent = f.value("UpParentCategory");
  form.news_templet = f.value("NewsTemplet");
  form.index_templet = f.value("CategoryIndexTemplet");
  form.subpage_templet = f.value("CategorySubPageTemplet");
  return form;
}

std::optional<CategoryForm> load_category(store::Database& db, const std::string& id) {
  if (!whole_id(id)) return std::nullopt;
  store::Cursor c = store::categories::form_fields(db, std::stoll(id));
  if (c.eof()) return std::nullopt;
  CategoryForm form;
  form.id = id;
  const std::vector<std::string> chain = site::split_chain(c.field("CategoryParent").text());
  form.parent_id = chain.empty() || chain.back().empty() ? "0" : chain.back();
  form.path = c.field("CategoryPath").text();
  form.name = c.field("CategoryName").text();
  form.ext = c.field("FileExt").text();
  form.page_size = c.field("PageSize").text();
  form.up_parent = c.field("UpParentCategory").text();
  form.news_templet = c.field("NewsTemplet").text();
  form.index_templet = c.field("CategoryIndexTemplet").text();
  form.subpage_templet = c.field("CategorySubPageTemplet").text();
  return form;
}

FieldProblems check_category(store::Database& db, const CategoryForm& form) {
  FieldProblems problems;
  if (!form.id.empty() && !stored_parent(db, form.id)) problems["CategoryID"] = "CatGone";
  if (text::trim(form.name).empty()) problems["CategoryName"] = "CatNameMissing";
  if (!site::plain_name(form.path)) problems["CategoryPath"] = "CatFolderNotPlain";
  if (!site::plain_name(form.ext)) problems["FileExt"] = "CatExtNotPlain";
  static const RE2 kPageSize("[1-9][0-9]{0,5}");
  if (!RE2::FullMatch(form.page_size, kPageSize)) problems["PageSize"] = "CatPageSizeBad";
  if (const auto ids = up_parent_ids(form.up_parent); !ids) {
    problems["UpParentCategory"] = "CatUpParentBad";
  } else {
    for (const std::string& id : *ids)
      if (!stored_parent(db, id)) problems["UpParentCategory"] = "CatUpParentMissing";
  }
  if (!problems.contains("CategoryID")) check_parent(db, form, problems);
  return problems;
}

std::string save_category(store::Database& db, const CategoryForm& form,
                          const std::filesystem::path& site_root) {
  std::string id = form.id;
  db.transaction([&] {
    // The parent was checked before the transaction; it may have gone since.
    const auto parent_chain = parent_chain_of(db, form.parent_id);
    if (!parent_chain)
      throw Failure(failure_number::kInvalidArgument,
                    "the parent category " + form.parent_id + " is gone");
    // The parent's lock, which its delete takes to count what is below it;
    // read again under it, for a delete or move that came first.
    store::lock_key(db, "category", *parent_chain);
    if (parent_chain_of(db, form.parent_id) != parent_chain)
      throw Failure(failure_number::kInvalidArgument,
                    "the parent category " + form.parent_id + " changed meanwhile");
    const store::categories::Fields values = {
        *parent_chain,
        form.path,
        form.name,
        form.ext,
        std::stoll(form.page_size),
        joined(up_parent_ids(form.up_parent).value_or(std::vector<std::string>{})),
        form.news_templet,
        form.index_templet,
        form.subpage_templet};
    if (id.empty()) {
      id = store::categories::insert(db, values).field(0).text();
    } else {
      if (store::categories::update(db, std::stoll(id), values) != 1)
        throw Failure(failure_number::kInvalidArgument, "the category " + id + " is gone");
    }
    const site::CategoryFolder folder =
        site::category_folder(db, site::split_chain(site::category_chain(*parent_chain, id)));
    std::filesystem::create_directories(site_root / folder.path);
    // Its name, path and templates may be on any page.
    publish::everything_changed(db);
  });
  return id;
}

CategoryContents category_contents(store::Database& db, const std::string& id) {
  CategoryContents held;
  const auto parent = stored_parent(db, id);
  if (!parent) return held;
  const std::string chain = site::category_chain(*parent, id);
  held.articles = store::articles::count_in_chain(db, chain).field("n").integer();
  held.subcategories = store::categories::count_children(db, chain).field("n").integer();
  return held;
}

bool delete_category(store::Database& db, const std::string& id) {
  bool deleted = false;
  db.transaction([&] {
    // Counted again under the category's lock, which an add, a move into it
    // and a new sub-category take: an article saved since the page showed
    // its count must not lose its category.
    if (const auto parent = stored_parent(db, id))
      store::lock_key(db, "category", site::category_chain(*parent, id));
    const CategoryContents held = category_contents(db, id);
    if (held.articles || held.subcategories || !whole_id(id)) return;
    deleted = store::categories::remove(db, std::stoll(id)) == 1;
    if (deleted) publish::everything_changed(db);
  });
  return deleted;
}

}  // namespace orvo::console
