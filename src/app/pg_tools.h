// PostgreSQL's own programs, pg_dump and psql, run for a backup and a restore.
//
// Each is found on PATH; when it is missing the error names it. The password
// of the address never reaches a command line or a message: it is taken out
// of the address and handed to the child in PGPASSWORD, in its environment
// only. The child's stderr goes to a file whose last lines a failure shows.
#pragma once

#include <filesystem>
#include <string>

namespace orvo::app {

// The address without its password, and the password (percent-decoded; empty
// when the address holds none).
struct SplitAddress {
  std::string address, password;
};
SplitAddress split_password(const std::string& address);

// Writes the tables, data and sequences of `schema` of the database at
// `address` as SQL into `out` (pg_dump's plain format, no owners or grants, so
// it restores under another user).
void dump_schema(const std::string& address, const std::string& schema,
                 const std::filesystem::path& out);

// Runs the SQL file `script` in one transaction on `address` (psql), stopping
// at the first error.
void run_sql_file(const std::string& address, const std::filesystem::path& script);

}  // namespace orvo::app
