/*
 * Settles whether a server may use a site folder by comparing the identity kept in the folder with
 * the one in the database. A database without an identity claims one first, and the folder is then
 * judged against the claimed value. The result carries either the identity with an empty problem,
 * or a problem with an empty identity.
 */
#include "app/identity_check.h"

#include "store/database.h"
#include "store/file_store.h"
#include "store/instance_identity.h"
#include "store/password.h"

namespace orvo::app {

IdentityCheck settle_identity(const InstancePaths& paths) {
  store::Database db = store::Database::open(paths.db);
  const std::optional<std::string> in_folder = store::folder_identity(paths.site_root);
  std::optional<std::string> in_database = store::database_identity(db);
  // Must be read before the claim fills in_database; afterwards a named database and a newly named
  // one look the same.
  const bool upgrading = !in_database;
  // An instance made before identities: the first server to start names it.
  // The claim is one statement, so two servers starting at once agree.
  if (upgrading)
    in_database = store::claim_database_identity(db, in_folder.value_or(store::random_token(16)));
  const std::string where = paths.site_root.string(), of = store::shown_address(paths.db);
  if (!in_folder) {
    if (!upgrading)
      return {"", where + " holds no instance identity (" +
                      store::identity_file(paths.site_root).string() + ") while the database " +
                      of + " is instance " + *in_database +
                      ": this is not the site folder the database's servers share (is it "
                      "mounted?); pages written here would not reach the site"};
    // Reached only when the database had no identity before this call, so an unmounted, empty
    // folder is not marked as belonging to an instance that already has a name.
    store::write_folder_identity(store::FileStore(), paths.site_root, *in_database);
    return {*in_database, ""};
  }
  // Compares with what the claim returned, not with what was offered to it.
  if (*in_folder != *in_database)
    return {"", where + " is the site folder of instance " + *in_folder + ", the database " + of +
                    " is instance " + *in_database +
                    ": the folder is a copy or another instance's; pages written here would not "
                    "reach the site"};
  return {*in_database, ""};
}

}  // namespace orvo::app
