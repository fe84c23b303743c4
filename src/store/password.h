// Stored credentials: Argon2id hash strings (libsodium), the rule passwords
// meet, and random tokens.
#pragma once

#include <string>
#include <string_view>

namespace orvo::store {

// An Argon2id hash string of `password`, salted, for `UserManage.UserPassword`.
std::string hash_password(std::string_view password);

// Whether `password` is the one `hash` was made from. A text that is not a
// hash string matches no password.
bool verify_password(std::string_view hash, std::string_view password);

// `bytes` random bytes from the system's secure source, as lower-case hex.
std::string random_token(size_t bytes);

// A digest of a secret (a session id) to store in its place: whoever reads
// the table learns nothing that opens the session. Lower-case hex, 64 digits.
std::string secret_digest(std::string_view secret);

// The rule for every password a user sets: at least this many characters
// (code points), and not the user's name in any letter case.
inline constexpr size_t kShortestPassword = 10;

enum class PasswordProblem { kNone, kTooShort, kIsUserName };

PasswordProblem password_problem(std::string_view password, std::string_view user_name);

// The problem in words, for the command line ("" for kNone).
std::string password_problem_text(PasswordProblem problem);

// Whether two secrets (tokens) are equal, in a time that does not depend on
// where they differ, so that timing a guess tells nothing of the secret.
bool same_secret(std::string_view a, std::string_view b);

// A password of letters and digits that is easy to type, for new instances.
std::string random_password(size_t length = 16);

}  // namespace orvo::store
