#include "host/health_check.h"

#include "store/database.h"

namespace orvo::host {

std::string HealthCheck::problem() {
  std::shared_future<std::string> check;
  {
    std::lock_guard lock(mutex_);
    // A check still under way is the answer to this one too: a hanging
    // database must not gather one thread per probe.
    if (!running_.valid() ||
        running_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      running_ = std::async(std::launch::async, [this]() -> std::string {
                   try {
                     store::Lease db = pools_.lend(database_);
                     store::Cursor row = db->query("SELECT 1");
                     if (row.eof()) return "the database gave no row for SELECT 1";
                     return "";
                   } catch (const std::exception& e) {
                     return e.what();
                   }
                 }).share();
    }
    check = running_;
  }
  if (check.wait_for(timeout_) != std::future_status::ready)
    return "the database gave no answer within " + std::to_string(timeout_.count()) + " ms";
  return check.get();
}

}  // namespace orvo::host
