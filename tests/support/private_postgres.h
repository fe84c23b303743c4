// A PostgreSQL server of the test's own: initdb in a temporary folder, a
// free loopback port, run as the `postgres` user when the test runs as root.
// Never the shared test server, so a test may stop it. Stopped and removed
// when the object goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvo::testing {

class PrivatePostgres {
 public:
  // nullopt when no PostgreSQL server is installed.
  static std::optional<std::filesystem::path> programs();

  // Makes and starts the server; throws when it does not start.
  explicit PrivatePostgres(const std::filesystem::path& programs);
  ~PrivatePostgres();
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  // "postgresql://postgres@127.0.0.1:PORT/postgres"
  std::string address() const;
  void stop();

 private:
  std::string as_owner(const std::string& command) const;
  std::filesystem::path bin_, dir_;
  int port_ = 0;
  bool running_ = false;
};

}  // namespace orvo::testing
