// The access log: one line per answer ("2027-01-03 06:40:00 127.0.0.1
// "GET /news/a.htm" 200"), gathered and written a few times a second, so that
// a busy server does not pay a write (and a clock reading) for each. Each
// thread gathers in a part of its own, so the I/O threads do not meet on a
// lock. Thread-safe; what is gathered is written by the time the log goes.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvo::host {

class AccessLog {
 public:
  explicit AccessLog(std::FILE* out);
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  void add(std::string_view client, std::string_view method, std::string_view path, int status);

 private:
  struct Part {
    std::mutex mutex;
    std::string pending;
    std::time_t stamp_second = 0;
    std::string stamp;
  };

  void write_out();
  std::string take_all();

  std::FILE* out_;
  std::vector<Part> parts_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false, full_ = false;
  std::thread writer_;
};

}  // namespace orvo::host
