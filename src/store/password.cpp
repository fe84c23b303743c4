/*
 * Hashes and checks passwords, digests and compares secrets, and draws random tokens and
 * passwords, all with libsodium. Each function that calls the library runs `ensure_sodium` first,
 * so callers need no set-up of their own. The password rule is kept apart: `hash_password` does
 * not apply it, so a caller asks `password_problem` beforehand.
 */
#include "store/password.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace orvo::store {

namespace {

void ensure_sodium() {
  // `sodium_init` returns 1 when it has already run, so only a negative result is a failure and
  // repeating the call does no harm.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

PasswordProblem password_problem(std::string_view password, std::string_view user_name) {
  if (utf8::length(password) < kShortestPassword) return PasswordProblem::kTooShort;
  if (text::iequals(password, user_name)) return PasswordProblem::kIsUserName;
  return PasswordProblem::kNone;
}

std::string password_problem_text(PasswordProblem problem) {
  switch (problem) {
    case PasswordProblem::kNone:
      return "";
    case PasswordProblem::kTooShort:
      return "the password needs at least " + std::to_string(kShortestPassword) + " characters";
    case PasswordProblem::kIsUserName:
      return "the password must not be the user name";
  }
  return "";
}

std::string hash_password(std::string_view password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return out;
}

bool verify_password(std::string_view hash, std::string_view password) {
  ensure_sodium();
  // The library's size counts the closing zero, so a hash string that fills it cannot be one of
  // its own.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  // The library reads up to a zero byte, which a `string_view` does not promise.
  const std::string terminated(hash);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

std::string secret_digest(std::string_view secret) {
  ensure_sodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool same_secret(std::string_view a, std::string_view b) {
  ensure_sodium();
  // The length of a token is no secret; its bytes are.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_token(size_t bytes) {
  ensure_sodium();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // `sodium_bin2hex` also writes a closing zero: 2 bytes need 5 places, and dropping the last
  // leaves 4 digits.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::string random_password(size_t length) {
  ensure_sodium();
  // No 0/O or 1/l/I, which are easy to misread.
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  // The "- 1" leaves out the literal's closing zero. `randombytes_uniform` makes each character
  // equally likely, which a plain remainder would not.
  for (size_t i = 0; i < length; ++i) out += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return out;
}

}  // namespace orvo::store
