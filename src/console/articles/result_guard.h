// Where the browser lands after a run of the administration page that a
// console form sent and that succeeded: the editor form (it carries a
// `FormToken`; `result` ADD or Modify) or the article list's bulk form (it
// carries `From=console`; `result` exe with `exe` del, move, auditing or
// deauditing). The answer is a 303 to the console's result page,
// `kDonePath`?did=added|changed|deleted|moved|approved|withdrawn&NewsID=N
// (once per article)[&CategoryID=the list's chain], which says the engine's
// message for `did` and shows each article; no text of the run travels in
// the address.
//
// A refused run, one the engine answered in pieces, and every run without
// the forms' marks (other callers of the administration page) pass
// untouched. Thread-safe.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "console/frame/frame.h"
#include "host/site_pages.h"

namespace orvo::console {

inline constexpr const char* kDonePath = "/admin/news/Done.asp";

class ResultGuard final : public host::PageGuard {
 public:
  explicit ResultGuard(std::shared_ptr<const ConsoleSetup> setup) : setup_(std::move(setup)) {}

  std::optional<host::SiteAnswer> before_run(const host::SiteRequest& request) override;
  std::optional<host::SiteAnswer> after_run(const host::SiteRequest& request,
                                            const std::string* page) override;

 private:
  using Key = std::pair<std::string, std::string>;  // session, form token
  std::shared_ptr<const ConsoleSetup> setup_;
  std::mutex mutex_;
  std::map<Key, long long> adds_;  // the highest NewsID before each ADD ran
};

}  // namespace orvo::console
