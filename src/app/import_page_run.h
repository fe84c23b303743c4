// The administration page run in-process for an import, as a logged-in user
// sends it forms: the ADD of each article (its files, page numbers and search
// index as any ADD writes them) and the regeneration run at the end.
#pragma once

#include <string>

#include "app/instance.h"
#include "base/clock.h"
#include "host/object_context.h"
#include "host/request_fields.h"
#include "store/event_log.h"

namespace orvo::app::import {

class PageRun {
 public:
  // Runs as `user`, whose stored password hash the page checks the session
  // against; throws when there is no such user. `server_name` names the site
  // in the pages written.
  PageRun(const InstancePaths& paths, std::string server_name, host::DeploymentSettings settings,
          const std::string& user);

  // The page's answer to `form`.
  std::string run(const host::FieldList& form);
  // Why the answer stored nothing, as the page said it.
  static std::string refusal(const std::string& page);

 private:
  const InstancePaths& paths_;
  std::string server_name_;
  host::DeploymentSettings settings_;
  std::string user_, password_;
  store::FileEventLog log_;
  SystemClock clock_;
};

}  // namespace orvo::app::import
