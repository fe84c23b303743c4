// What the console does around a run of the administration page that an
// editor form sent (it carries a `FormToken`, and `result` ADD or Modify):
//
//   before: the token is claimed. A form sent before (Back and send again, a
//           double click) does not run again: the browser is shown the
//           article its first run stored. A token the session never had
//           (the server restarted) shows the form again, as typed, to be
//           checked and sent again.
//   after:  the token is settled with the stored article (and the text the
//           user kept of that form dropped), or released when nothing was
//           stored; then a form that the engine refused is shown
//           again as it was typed, with the engine's message.
//   after:  the token is settled with the stored article, or released when
//           nothing was stored; then a form that the engine refused is shown
//           again as it was typed, with the engine's message, or, refused
//           because the article changed since the form was opened, the
//           conflict page (console/articles/conflict_page.h).
//
// Other runs pass untouched. Thread-safe.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "console/frame/form_tokens.h"
#include "console/frame/frame.h"
#include "host/site_pages.h"

namespace orvo::console {

// The engine's message box in a result page: none, a success, or a refusal
// (the box with the return button) and its message as plain text.
struct EngineBox {
  enum class Kind { kNone, kSucceeded, kRefused };
  Kind kind = Kind::kNone;
  std::string message;
};
EngineBox engine_box(const std::string& page);

class EditorGuard final : public host::PageGuard {
 public:
  EditorGuard(std::shared_ptr<const ConsoleSetup> setup, std::shared_ptr<FormTokens> tokens)
      : setup_(std::move(setup)), tokens_(std::move(tokens)) {}

  std::optional<host::SiteAnswer> before_run(const host::SiteRequest& request) override;
  std::optional<host::SiteAnswer> after_run(const host::SiteRequest& request,
                                            const std::string* page) override;

 private:
  using Key = std::pair<std::string, std::string>;  // session, token
  struct Run {
    bool add = false;
    long long newest_before = 0;  // the highest NewsID before an ADD ran
  };

  std::shared_ptr<const ConsoleSetup> setup_;
  std::shared_ptr<FormTokens> tokens_;
  std::mutex mutex_;
  std::map<Key, Run> runs_;  // the claims that runs hold
};

}  // namespace orvo::console
