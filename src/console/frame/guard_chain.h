// Several guards around the runs of the administration page, as the host
// takes one: each sees every run; the first answer given wins. Guards that
// let a run through before it see it after it too.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/site_pages.h"

namespace orvo::console {

class GuardChain final : public host::PageGuard {
 public:
  explicit GuardChain(std::vector<std::shared_ptr<host::PageGuard>> guards)
      : guards_(std::move(guards)) {}

  std::optional<host::SiteAnswer> before_run(const host::SiteRequest& request) override;
  std::optional<host::SiteAnswer> after_run(const host::SiteRequest& request,
                                            const std::string* page) override;

 private:
  std::vector<std::shared_ptr<host::PageGuard>> guards_;
};

}  // namespace orvo::console
