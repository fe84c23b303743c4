/*
 * Runs pg_dump and psql as child processes. Both public operations first split the password off
 * the address, then pass the bare address as an argument and the password separately to one shared
 * runner. That runner finds the program, builds its environment, waits for its end and turns a
 * failure into an exception carrying the end of the child's stderr. The stderr file lives beside
 * the dump or script and goes away with its guard object, whether the run succeeds or throws.
 */
#include "app/pg_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace orvo::app {

namespace fs = std::filesystem;

namespace {

// Turns "p%40ss" into "p@ss". A "%" without two hex digits after it is kept as it is, so "100%"
// stays "100%".
std::string percent_decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

fs::path find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH stands for the current folder.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(name +
                           " was not found on PATH: it comes with PostgreSQL's client programs "
                           "(Debian: postgresql-client)");
}

// The last lines of what the child wrote on stderr.
std::string tail_of(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // At most the last 2000 bytes, so the text may begin in the middle of a line.
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Runs `program` with `args` to its end; throws with its stderr on failure.
void run(const std::string& program, const std::vector<std::string>& args,
         const std::string& password, const fs::path& errors) {
  const fs::path binary = find_on_path(program);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The address's own password wins over one the caller's environment holds.
    const bool replaced = !password.empty() && std::string_view(*e).starts_with("PGPASSWORD=");
    if (!replaced) env.emplace_back(*e);
  }
  // With no password in the address, a PGPASSWORD of the caller's environment is passed on
  // unchanged.
  if (!password.empty()) env.push_back("PGPASSWORD=" + password);
  std::vector<char*> envp, argv{const_cast<char*>(binary.c_str())};
  // The pointers lead into the strings of env, so they are taken only once it is complete: a later
  // push_back could move the strings and leave them dangling.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // posix_spawn wants pointers to non-const characters, so the arguments are copied. The copy has
  // to live until the spawn.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With no input to read, the child gets end of file at once and does not wait on the caller's
  // stdin.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself and does not report through errno.
  if (rc != 0) throw std::runtime_error("cannot start " + binary.string());
  int status = 0;
  // A signal arriving in the caller can interrupt the wait, which is then taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(program + " failed: " + tail_of(errors));
}

// The file of the child's stderr, gone with the object.
struct ErrorsFile {
  fs::path path;
  // Runs after run has thrown, when tail_of has already copied the text into the message. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  ~ErrorsFile() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

}  // namespace

SplitAddress split_password(const std::string& address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string::npos) return {address, ""};
  const size_t authority = scheme + 3;
  const size_t end = address.find_first_of("/?", authority);
  // Searches backwards from the end of the authority, so an "@" in the path or query is not
  // mistaken for the separator, and one written raw in the password stays part of it.
  const size_t at = address.rfind('@', end == std::string::npos ? address.size() : end);
  if (at == std::string::npos || at < authority) return {address, ""};
  const size_t colon = address.find(':', authority);
  // In "ann@db:5432" the first colon comes after the "@" and belongs to the port, not to a
  // password.
  if (colon == std::string::npos || colon > at) return {address, ""};
  return {address.substr(0, colon) + address.substr(at),
          percent_decoded(address.substr(colon + 1, at - colon - 1))};
}

void dump_schema(const std::string& address, const std::string& schema, const fs::path& out) {
  const SplitAddress split = split_password(address);
  ErrorsFile errors{out.string() + ".errors"};
  run("pg_dump",
      {"--format=plain", "--no-owner", "--no-privileges", "--schema=" + schema,
       "--file=" + out.string(), "--dbname=" + split.address},
      split.password, errors.path);
}

void run_sql_file(const std::string& address, const fs::path& script) {
  const SplitAddress split = split_password(address);
  ErrorsFile errors{script.string() + ".errors"};
  // ON_ERROR_STOP makes psql exit with a nonzero status at a failing statement, which is how run
  // learns of it. -X skips the user's psqlrc, whose settings could change how the script runs.
  run("psql",
      {"-X", "-q", "-v", "ON_ERROR_STOP=1", "--single-transaction", "--file=" + script.string(),
       "--dbname=" + split.address},
      split.password, errors.path);
}

}  // namespace orvo::app
