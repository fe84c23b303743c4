// The special-topic categories (`SpecialtyCategory`) as the topics page
// edits them: a folder below the site root and the extension of the topic
// pages in it. Checked field by field; saved and deleted in one transaction
// each, with bound values.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::console {

struct TopicCategory {
  std::string id;    // SpecialtyID; "" for a new one
  std::string path;  // SpecialtyPath, one folder level below the site root
  std::string ext;   // FileExt, without the dot
};

// Every topic category, by SpecialtyID.
std::vector<TopicCategory> topic_categories(store::Database& db);

// The stored category `id`; nullopt when there is none (or `id` is no ID).
std::optional<TopicCategory> load_topic_category(store::Database& db, const std::string& id);

// For each wrong field ("SpecialtyPath", "FileExt", "SpecialtyID"), the name
// of the text that says why; empty when the category may be saved. A folder
// is a plain name that no other topic category, no top category and not the
// console ("admin") uses.
std::map<std::string, std::string> check_topic_category(store::Database& db,
                                                        const TopicCategory& form);

// Writes a checked category (a new row when `form.id` is empty) and makes
// its folder below `site_root`; returns its SpecialtyID. Nothing is kept
// when the folder cannot be made. Throws on failure.
std::string save_topic_category(store::Database& db, const TopicCategory& form,
                                const std::filesystem::path& site_root);

// The number of topics of category `id`.
long long topic_count(store::Database& db, const std::string& id);

// Deletes category `id` when it holds no topic, counted in the same
// transaction; false when it holds some or is gone.
bool delete_topic_category(store::Database& db, const std::string& id);

}  // namespace orvo::console
