// What a server that helps another's regeneration run needs to write pages
// as the run's own server would: the request fields and server variables
// that the page writers read, and the start-up values of the run's context.
// The user's stored password is left out: no page needs it, and the work
// table is no place for credentials.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "front/context.h"
#include "host/request_fields.h"

namespace orvo::regen {

struct RunSnapshot {
  host::FieldList fields;
  std::map<std::string, std::string> server_variables;
  std::string language, user_name, permissions, user_class, remote_image_extensions;
  std::vector<std::string> category_chain;
};

// The snapshot of the run `ctx` serves, as one text.
std::string snapshot_of(front::Context& ctx);
// Throws `Failure` on a text that `snapshot_of` did not make.
RunSnapshot parse_snapshot(const std::string& text);

// Sets the start-up values of a helper's context from the snapshot.
void apply_snapshot(const RunSnapshot& snapshot, front::Context& ctx);

}  // namespace orvo::regen
