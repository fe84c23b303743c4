// Who else is editing an article or a draft (store/edit_leases.h) as the
// editor shows it: the editor holds a lease of its target while it is open,
// renewed by its script's heartbeats (edit_lease.js, to EditLease.asp) and
// ended when the page goes; a lease lives `kLeaseLifetimeMs` after its last
// beat. Nothing is locked: others read "ann is editing since 10:42".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/articles/article_form.h"
#include "console/frame/frame.h"
#include "host/web_host.h"

namespace orvo::console {

inline constexpr std::int64_t kLeaseLifetimeMs = 90'000;
inline constexpr int kHeartbeatMs = 30'000;

// "news:N" for the editor of stored article N, "draft:K" for one of the draft
// the request names (`DraftID`), "" for a new article.
std::string lease_target(const ArticleForm& form, const host::Request& fields);

// "news:" or "draft:" and digits.
bool is_lease_target(std::string_view target);

// Holds the user's lease of `target`: its new end (ms, database clock),
// which the page sends back when it goes, and the others holding one, "bob
// is editing since 10:42" each, "; " between ("" when no one else is).
struct HeldLease {
  std::int64_t until = 0;
  std::string editing;
};
HeldLease hold_lease(Frame& frame, const std::string& target);

}  // namespace orvo::console
