// A value that a page run on one of the server's threads hands to the test's
// thread. The answer's bytes on the socket order the two, but a thread
// sanitizer does not see that order; the lock lets it.
#pragma once

#include <mutex>
#include <utility>

namespace orvo::testing {

template <class T>
class HandedValue {
 public:
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace orvo::testing
