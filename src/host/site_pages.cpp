/*
 * Decides which path a login may redirect to, and words the login form's notice.
 */
#include "host/site_pages.h"

namespace orvo::host {

namespace {

constexpr size_t kLongestReturnPath = 2000;

}  // namespace

std::optional<std::string> local_return_path(std::string_view return_to) {
  // The empty test must come first, since return_to[0] needs a character to read.
  if (return_to.empty() || return_to.size() > kLongestReturnPath || return_to[0] != '/')
    return std::nullopt;
  // "//host" and "/\host" are read by browsers as another site's address.
  if (return_to.size() > 1 && (return_to[1] == '/' || return_to[1] == '\\')) return std::nullopt;
  // Bytes from 0x80 up fail whether char is signed (below ' ') or unsigned (above '~'). So "/a b"
  // is refused, while "/a%20b" passes.
  for (const char c : return_to)
    if (c <= ' ' || c > '~' || c == '\\') return std::nullopt;
  return std::string(return_to);
}

std::string login_notice_text(const LoginState& state) {
  switch (state.notice) {
    case LoginState::Notice::kWrong:
      return "The user name or the password is wrong.";
    case LoginState::Notice::kTooMany:
      return "Too many failed log-ins. Try again in " + std::to_string(state.wait_seconds) +
             " seconds.";
    case LoginState::Notice::kUnreadable:
      return "The user table cannot be read; see the event log.";
    case LoginState::Notice::kNone:
      break;
  }
  return "";
}

}  // namespace orvo::host
