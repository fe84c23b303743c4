// Before a run that the bulk form of the list of every category sent
// (`From=console`, `result` exe) without a CategoryID: the administration
// page acts on the articles of one category per run, named by CategoryID,
// and without one it fails before it starts. The list's script names the
// category of the articles ticked; a form sent without it (no script, or no
// article ticked) is answered here (422, the reason, the way back) and the
// page does not run. Every other run passes. Thread-safe: it keeps nothing.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "console/frame/frame.h"
#include "host/site_pages.h"

namespace orvo::console {

class ListRunGuard final : public host::PageGuard {
 public:
  explicit ListRunGuard(std::shared_ptr<const ConsoleSetup> setup) : setup_(std::move(setup)) {}

  std::optional<host::SiteAnswer> before_run(const host::SiteRequest& request) override;
  std::optional<host::SiteAnswer> after_run(const host::SiteRequest&, const std::string*) override {
    return std::nullopt;
  }

 private:
  std::shared_ptr<const ConsoleSetup> setup_;
};

}  // namespace orvo::console
