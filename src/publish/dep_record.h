// What one page shows, gathered while its writer builds it and stored with
// it (store/page_deps.h). A writer opens a record before building a page,
// adds the article or topic the page is of, lets the lists add themselves
// through the desk, and calls `save` right after the page file went in.
// When the desk does not record, or `wanted` is false (an
// article not stored yet), a record gathers nothing and saves nothing. A
// page left as it was after a failure keeps the record it had.
//
//   publish::DepRecord record(desk, PageKey::article(id));
//   record.add({"article", std::to_string(id)});
//   ... build and write the page ...
//   record.save();
#pragma once

#include <vector>

#include "publish/desk.h"
#include "publish/page_key.h"
#include "store/page_deps.h"

namespace orvo::publish {

class DepRecord {
 public:
  DepRecord(Desk& desk, PageKey key, bool wanted = true);
  DepRecord(const DepRecord&) = delete;
  DepRecord& operator=(const DepRecord&) = delete;
  // Gives the desk back the record it had before: a page built inside
  // another's writer (an article's pages inside a category run) is its own.
  ~DepRecord();

  void add(store::page_deps::Dep dep);
  // Replaces the stored rows of the page with those gathered, each once.
  void save();

 private:
  Desk& desk_;
  PageKey key_;
  bool on_ = false;
  long not_written_ = 0;  // the desk's pages not written when the record opened
  std::vector<store::page_deps::Dep>* before_ = nullptr;
  std::vector<store::page_deps::Dep> deps_;
};

}  // namespace orvo::publish
