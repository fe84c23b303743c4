#include "console/topics/topic_categories.h"

#include "base/failure.h"
#include "base/text.h"
#include "console/frame/record_id.h"
#include "site/plain_name.h"
#include "store/categories.h"
#include "store/topics.h"

namespace orvo::console {

namespace {

TopicCategory category_of(const store::Cursor& c) {
  return {c.field("SpecialtyID").text(), c.field("SpecialtyPath").text(),
          c.field("FileExt").text()};
}

// The row a form changes, none for a new category (or an ID that names none).
store::Value id_value(const std::string& id) {
  return whole_id(id) ? store::Value(std::stoll(id)) : store::Value();
}

// Pages of a topic in another owner's folder could take the names of its
// pages: a category's index, the console's own files.
bool folder_taken(store::Database& db, const TopicCategory& form) {
  if (text::iequals(form.path, "admin")) return true;
  if (!store::topics::other_kind_with_folder(db, form.path, id_value(form.id)).eof()) return true;
  return !store::categories::top_level_with_path(db, form.path).eof();
}

}  // namespace

std::vector<TopicCategory> topic_categories(store::Database& db) {
  std::vector<TopicCategory> all;
  for (store::Cursor c = store::topics::all_kinds(db); !c.eof(); c.next())
    all.push_back(category_of(c));
  return all;
}

std::optional<TopicCategory> load_topic_category(store::Database& db, const std::string& id) {
  if (!whole_id(id)) return std::nullopt;
  store::Cursor c = store::topics::kind_row(db, std::stoll(id));
  if (c.eof()) return std::nullopt;
  return category_of(c);
}

std::map<std::string, std::string> check_topic_category(store::Database& db,
                                                        const TopicCategory& form) {
  std::map<std::string, std::string> problems;
  if (!form.id.empty() && !load_topic_category(db, form.id))
    problems["SpecialtyID"] = "TopicCatGone";
  if (!site::plain_name(form.path))
    problems["SpecialtyPath"] = "CatFolderNotPlain";
  else if (folder_taken(db, form))
    problems["SpecialtyPath"] = "TopicFolderTaken";
  if (!site::plain_name(form.ext)) problems["FileExt"] = "CatExtNotPlain";
  return problems;
}

std::string save_topic_category(store::Database& db, const TopicCategory& form,
                                const std::filesystem::path& site_root) {
  std::string id = form.id;
  db.transaction([&] {
    if (id.empty()) {
      id = store::topics::insert_kind(db, form.path, form.ext).field(0).text();
    } else if (store::topics::update_kind(db, form.path, form.ext, std::stoll(id)) != 1) {
      throw Failure(failure_number::kInvalidArgument, "the topic category " + id + " is gone");
    }
    // Made inside the transaction: a folder that cannot be made keeps nothing.
    std::filesystem::create_directories(site_root / site::checked(form.path, "SpecialtyPath"));
  });
  return id;
}

long long topic_count(store::Database& db, const std::string& id) {
  if (!whole_id(id)) return 0;
  return store::topics::count_of_kind(db, std::stoll(id)).field(0).integer();
}

bool delete_topic_category(store::Database& db, const std::string& id) {
  if (!whole_id(id)) return false;
  bool deleted = false;
  db.transaction([&] {
    // Counted again under the kind's lock: a topic added since the page
    // showed its count must not lose its folder.
    store::topics::lock_kind(db, std::stoll(id));
    if (topic_count(db, id) > 0) return;
    deleted = store::topics::remove_kind(db, std::stoll(id)) == 1;
  });
  return deleted;
}

}  // namespace orvo::console
