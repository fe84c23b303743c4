// An instance of the engine: one folder with the database, the event log and
// the public site tree.
//
//   DIR/data/news.db, DIR/data/events.log
//   DIR/data/events-ID.log     the event log of the server ID, one of several
//                              sharing the instance
//   DIR/public/                the site root, served at "/"
//   DIR/public/admin/conn.asp  names the database for the administration page
//   DIR/public/admin/.instance-id  the instance's identity, also in the database
//   DIR/public/admin/news/     folder of the administration page
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvo::app {

struct InstancePaths {
  // Reads the database's address from the instance's connection include when
  // there is one.
  explicit InstancePaths(const std::filesystem::path& dir);
  std::filesystem::path root, data, events, site_root, admin, page_folder;
  // The database: a PostgreSQL address, or the path of the SQLite file
  // (data/news.db unless the include names another).
  std::string db;
};

struct InitOptions {
  std::optional<std::string> admin_password;  // a random one is made when absent
  bool demo = false;
  // HOST or HOST:PORT under which browsers reach the site: `Config.YourDomain`,
  // and the host name in the links of the demo's pages.
  std::string address = "localhost:8080";
  // A "postgresql://" address of an existing database to make the schema in;
  // empty for a SQLite file in DIR/data.
  std::string database{};
};

struct InitResult {
  std::string admin_password;
  bool password_generated = false;
  std::string demo_errors;  // what the page generators reported while writing the demo pages
};

// Makes a new instance in `dir` (which may exist, but must hold no instance),
// with a new random identity (store/instance_identity.h).
// Throws, changing nothing, when `dir` already holds one, when the address
// is not a host name or address with an optional port, or when the database
// is not a PostgreSQL address, cannot be reached, already holds a site or is
// being made one by another init at the same moment (of two inits of one
// database at once, one makes the site and the other is turned away). A
// failure later on, before the database holds the site, removes the folders
// it made.
InitResult create_instance(const std::filesystem::path& dir, const InitOptions& options);

struct UserOptions {
  std::optional<std::string> password = std::nullopt;
  std::optional<std::string> purview = std::nullopt;
  std::optional<std::string> system_set = std::nullopt;
  std::optional<std::string> categories = std::nullopt;
};

// Adds the user `name` or changes the given values of an existing one. A new
// user needs a password. Returns true when the user was added.
bool set_user(const std::filesystem::path& dir, const std::string& name,
              const UserOptions& options);

// The text of public/admin/conn.asp naming `database`: a PostgreSQL address,
// or "" for the SQLite file data/news.db.
std::string connection_include(const std::string& database);

// Every permission key the engine asks for, for administrators' SystemSet.
extern const char* const kAllPermissions;

}  // namespace orvo::app
