/*
 * Runs a throwaway PostgreSQL through shell commands: it finds the installed programs, creates a
 * cluster in a new temporary folder, starts it on a free port, and later stops it and deletes the
 * folder. When the test runs as root, the folder is handed to the postgres user and the server
 * programs run under that name. A flag set after a successful start tells the stop whether there
 * is anything to end.
 */
#include "support/private_postgres.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "child_process.h"

namespace orvo::testing {

namespace fs = std::filesystem;

std::optional<fs::path> PrivatePostgres::programs() {
  std::vector<fs::path> found;
  std::error_code ec;
  // With the error code a missing folder gives an empty loop instead of an exception, and so
  // nullopt below.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "pg_ctl")) found.push_back(entry.path() / "bin");
  if (found.empty()) return std::nullopt;
  // The newest version, as scripts/pg-test-server takes it.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    // The folder above "bin" names the version. It is compared as a number, since as text "9"
    // would sort after "16".
    return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
  });
  return found.back();
}

std::string PrivatePostgres::as_owner(const std::string& command) const {
  // The server refuses to run as root.
  return ::geteuid() == 0 ? "runuser -u postgres -- " + command : command;
}

PrivatePostgres::PrivatePostgres(const fs::path& programs)
    : bin_(programs), port_(bench::free_port()) {
  std::string templ = (fs::temp_directory_path() / "orvo-pg-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `templ` holds the real name afterwards.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for a private PostgreSQL");
  dir_ = templ;
  // mkdtemp gives access to the owner alone; the execute bits let others pass through the folder
  // without listing it.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::string data = (dir_ / "data").string();
  fs::create_directory(data);
  // Must come before initdb, which then runs as postgres and has to write into the data folder.
  if (::geteuid() == 0 && std::system(("chown -R postgres: " + dir_.string()).c_str()) != 0)
    throw std::runtime_error("cannot give " + dir_.string() + " to the postgres user");
  const std::string init = as_owner((bin_ / "initdb").string() + " -D " + data +
                                    " -U postgres -A trust -E UTF8 --locale=C.UTF-8 >" +
                                    (dir_ / "initdb.log").string() + " 2>&1");
  if (std::system(init.c_str()) != 0)
    throw std::runtime_error("initdb failed; see " + (dir_ / "initdb.log").string());
  // -w makes pg_ctl wait, up to 60 seconds, until the server is ready, so the address can be used
  // once the constructor returns. The socket goes into the private folder, and fsync is off
  // because the data need not outlive a crash.
  const std::string start =
      as_owner((bin_ / "pg_ctl").string() + " -D " + data + " -l " +
               (dir_ / "server.log").string() + " -w -t 60 -o \"-c listen_addresses=127.0.0.1 -p " +
               std::to_string(port_) + " -k " + dir_.string() + " -c fsync=off\" start >/dev/null");
  if (std::system(start.c_str()) != 0)
    throw std::runtime_error("the private PostgreSQL does not start; see " +
                             (dir_ / "server.log").string());
  // A throw before this point runs no destructor, so the folder stays, along with the log that the
  // message names.
  running_ = true;
}

// No password is needed, as initdb was told to trust local connections.
std::string PrivatePostgres::address() const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

void PrivatePostgres::stop() {
  if (!running_) return;
  // Cleared before the attempt, so the destructor does not try again after a stop that threw.
  running_ = false;
  // Immediate mode ends the server without a clean shutdown, as a crash would.
  const std::string stop = as_owner((bin_ / "pg_ctl").string() + " -D " + (dir_ / "data").string() +
                                    " -m immediate -w stop >/dev/null 2>&1");
  if (std::system(stop.c_str()) != 0)
    throw std::runtime_error("the private PostgreSQL does not stop");
}

PrivatePostgres::~PrivatePostgres() {
  // An exception leaving a destructor would end the whole test program.
  try {
    stop();
  } catch (const std::exception&) {
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace orvo::testing
