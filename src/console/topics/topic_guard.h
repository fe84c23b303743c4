// What the console does around a run of the administration page that the
// topics page's topic form sent (`result` "Specialty", `action` "add" or
// "modify", and the form's mark, `kTopicFormMark`):
//
//   before: a user who holds the action's key has the form checked
//           (`check_topic`); a refused form comes back on the topics page as
//           typed, with the reason at its field, and the engine does not run.
//           A user without the key meets the engine's own refusal.
//   after:  a form the engine refused anyway comes back the same way, with
//           the engine's message.
//
// Other runs, the same fields posted without the mark among them, pass
// untouched: their callers get the engine's message boxes. Thread-safe: it
// keeps nothing between runs.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "console/frame/frame.h"
#include "host/site_pages.h"

namespace orvo::console {

class TopicGuard final : public host::PageGuard {
 public:
  explicit TopicGuard(std::shared_ptr<const ConsoleSetup> setup) : setup_(std::move(setup)) {}

  std::optional<host::SiteAnswer> before_run(const host::SiteRequest& request) override;
  std::optional<host::SiteAnswer> after_run(const host::SiteRequest& request,
                                            const std::string* page) override;

 private:
  std::shared_ptr<const ConsoleSetup> setup_;
};

}  // namespace orvo::console
