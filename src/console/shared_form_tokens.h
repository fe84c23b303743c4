// The editor's form tokens kept in the database (table `FormToken`), so that
// a form shown by one server may be sent to another, and a form sent twice to
// two servers still stores one article. Keyed by a digest of the session id,
// never the id. A claim that finds the token held by a run (here or on
// another server) asks again every moment until that run ends. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "console/form_tokens.h"
#include "store/connection_pool.h"

namespace orvo::console {

class SharedFormTokens final : public FormTokens {
 public:
  explicit SharedFormTokens(std::filesystem::path db_file) : pool_(std::move(db_file), 4) {}

  std::string issue(const std::string& session_id) override;
  Claimed claim(const std::string& session_id, const std::string& token) override;
  void settle(const std::string& session_id, const std::string& token,
              std::string news_id) override;
  void release(const std::string& session_id, const std::string& token) override;

 private:
  store::ConnectionPool pool_;
};

}  // namespace orvo::console
