#include "publish/dep_record.h"

#include <algorithm>

namespace orvo::publish {

DepRecord::DepRecord(Desk& desk, PageKey key, bool wanted)
    : desk_(desk),
      key_(std::move(key)),
      on_(wanted && desk.recording_deps()),
      not_written_(desk.out().counts().pages_not_written),
      before_(desk.deps()) {
  desk_.set_deps(on_ ? &deps_ : nullptr);
}

DepRecord::~DepRecord() {
  desk_.set_deps(before_);
}

void DepRecord::add(store::page_deps::Dep dep) {
  if (on_) deps_.push_back(std::move(dep));
}

void DepRecord::save() {
  if (!on_) return;
  // A failed page was not written: the page on disk still shows what its
  // record says.
  if (desk_.out().counts().pages_not_written > not_written_) return;
  // An article's pages each list the same related articles.
  std::vector<store::page_deps::Dep> once;
  for (store::page_deps::Dep& dep : deps_)
    if (std::find(once.begin(), once.end(), dep) == once.end()) once.push_back(std::move(dep));
  desk_.keep_deps(key_.text(), std::move(once));
}

}  // namespace orvo::publish
