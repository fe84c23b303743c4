#include "publish/dep_record.h"

namespace orvo::publish {

DepRecord::DepRecord(Desk& desk, PageKey key)
    : desk_(desk), key_(std::move(key)), before_(desk.deps()) {
  const Services& services = desk.setup().services;
  on_ = services.record_deps;
  desk_.set_deps(on_ ? &deps_ : nullptr);
}

DepRecord::~DepRecord() {
  desk_.set_deps(before_);
}

void DepRecord::add(store::page_deps::Dep dep) {
  if (on_) deps_.push_back(std::move(dep));
}

void DepRecord::save() {
  if (on_) store::page_deps::replace(desk_.db(), key_.text(), deps_);
}

}  // namespace orvo::publish
