// What earlier imports took, so that importing a file again changes nothing:
// the table `ImportedItems`, one row per item taken (an article, a category,
// a user, a review, an attachment), named by its source and its name there,
// with the ID (or name) it got here.
#pragma once

#include <optional>
#include <string>

#include "store/database.h"

namespace orvo::app::import {

class Ledger {
 public:
  // Makes the table when this instance has none yet.
  Ledger(store::Database& db, std::string source);

  // What the item `key` (kind and name in the source, e.g. "post:12") became, if taken before.
  std::optional<std::string> find(const std::string& key) const;
  void remember(const std::string& key, const std::string& local_id);

 private:
  store::Database& db_;
  std::string source_;
};

}  // namespace orvo::app::import
