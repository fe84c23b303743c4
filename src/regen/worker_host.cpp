#include "regen/worker_host.h"

#include "base/failure.h"

namespace orvo::regen {

bool SharedHost::stopping() const {
  std::lock_guard lock(mutex_);
  return server_.stopping();
}

std::string SharedHost::Request::value(std::string_view name) const {
  std::lock_guard lock(host_.mutex_);
  return host_.request_.value(name);
}

int SharedHost::Request::count(std::string_view name) const {
  std::lock_guard lock(host_.mutex_);
  return host_.request_.count(name);
}

std::string SharedHost::Request::item(std::string_view name, int index,
                                      std::source_location where) const {
  std::lock_guard lock(host_.mutex_);
  return host_.request_.item(name, index, where);
}

std::string SharedHost::Request::server_variable(std::string_view name) const {
  std::lock_guard lock(host_.mutex_);
  return host_.request_.server_variable(name);
}

std::filesystem::path SharedHost::Server::map_path(std::string_view virtual_path) const {
  std::lock_guard lock(host_.mutex_);
  return host_.server_.map_path(virtual_path);
}

LocalTime SharedHost::Clock::now() const {
  std::lock_guard lock(host_.mutex_);
  return host_.clock_.now();
}

void Recording::redirect(std::string_view location, std::source_location where) {
  (void)location;
  throw Failure(failure_number::kInvalidArgument, "cannot redirect: the page has already been sent",
                where);
}

void Recording::write_entry(std::string_view text) noexcept {
  try {
    entries_.emplace_back(text);
  } catch (...) {
    // Out of memory: the entry is lost, as a log that cannot be written loses it.
  }
}

void Recording::replay(host::Response& out, store::EventLog* log) {
  if (log)
    for (const std::string& entry : entries_) log->write_entry(entry);
  size_t done = 0;
  for (const size_t at : flushes_) {
    if (at > done) out.write(std::string_view(body_).substr(done, at - done));
    done = at;
    out.flush();
  }
  if (body_.size() > done) out.write(std::string_view(body_).substr(done));
  body_.clear();
  flushes_.clear();
  entries_.clear();
}

}  // namespace orvo::regen
