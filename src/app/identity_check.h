// Whether a server's site folder is the one its database's other servers
// share: both must hold the same instance identity (store/instance_identity.h).
// A stale copy of the folder, or an empty one where the shared folder should
// be mounted, would take pages that readers never see.
#pragma once

#include <string>

#include "app/instance.h"

namespace orvo::app {

struct IdentityCheck {
  std::string identity;  // the instance's, when the folder is the right one
  std::string problem;   // else what is wrong, for the command line
};

// Compares the folder's identity with the database's. A database made before
// identities gets the folder's (or a new one when the folder has none too),
// and a folder without one then gets the database's. Throws when the
// database or the folder cannot be read or written.
IdentityCheck settle_identity(const InstancePaths& paths);

}  // namespace orvo::app
