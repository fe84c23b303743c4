// The identity of an instance: a random token that `init` writes into the
// database (table `InstanceIdentity`, one row) and into the site folder
// (public/admin/.instance-id, a hidden name that is never served), so that a
// server can tell whether the folder it writes pages into is the one the
// database's other servers share, and not a stale copy or an empty mount.
//
// The database's token never changes once set: `claim_database_identity` sets
// it only where there is none yet (a database made before identities).
#pragma once

#include <filesystem>
#include <optional>
#include <source_location>
#include <string>

#include "store/database.h"
#include "store/file_store.h"

namespace orvo::store {

// Creates the table when missing; leaves it and its row alone otherwise.
void create_identity_table(Database& db);

// The database's identity; none when no server or `init` has set it yet.
std::optional<std::string> database_identity(Database& db);

// Sets `token` as the database's identity unless it has one, and returns the
// identity it holds then: a second claimer gets the first one's token.
std::string claim_database_identity(Database& db, const std::string& token);

// The file of the site folder that holds the identity.
std::filesystem::path identity_file(const std::filesystem::path& site_root);

// The folder's identity: none when the file is missing or empty. Throws when
// the file is there but cannot be read.
std::optional<std::string> folder_identity(
    const std::filesystem::path& site_root,
    std::source_location where = std::source_location::current());

// Writes `token` as the folder's identity (replacing any), creating the
// admin folder when missing.
void write_folder_identity(const FileStore& files, const std::filesystem::path& site_root,
                           const std::string& token,
                           std::source_location where = std::source_location::current());

}  // namespace orvo::store
