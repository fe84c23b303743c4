/*
 * Writes a manifest as lines of a key, a space and a value, and reads the same form back, refusing
 * what it cannot account for. It also holds the path rule for members and the SHA-256 sum that the
 * archive writer feeds while copying. Reading works on views that shrink from the front:
 * parse_manifest takes off a line, cut_word takes off a word, and what remains is the value.
 */
#include "app/backup_manifest.h"

#include <charconv>
#include <stdexcept>

#include "site/plain_name.h"

namespace orvo::app {

namespace {

// Compared whole, so a manifest with another number at the end is refused before its fields are
// read.
constexpr std::string_view kFirstLine = "orvopro backup 1";

// Returns the text before the first space and leaves the rest after it: "file ab 12 x y" gives
// "file" and leaves "ab 12 x y". Without a space the whole text is the word and the rest is empty.
std::string_view cut_word(std::string_view& rest) {
  const size_t space = rest.find(' ');
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

void parse_file_line(std::string_view rest, Manifest& manifest, int line_no) {
  const std::string_view sum = cut_word(rest);
  const std::string_view size_text = cut_word(rest);
  std::uint64_t size = 0;
  const auto [end, error] =
      std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  // The end check refuses a size with trailing text such as "12x", which from_chars alone would
  // read as 12. The path is whatever remains, so it may contain spaces.
  if (sum.size() != 64 || error != std::errc{} || end != size_text.data() + size_text.size() ||
      rest.empty())
    throw std::runtime_error("the manifest's line " + std::to_string(line_no) +
                             " is not \"file SHA256 SIZE PATH\"");
  // emplace keeps the first entry and reports false for a second one, so two sums can never
  // compete for one path.
  if (!manifest.files.emplace(std::string(rest), ManifestFile{std::string(sum), size}).second)
    throw std::runtime_error("the manifest names " + std::string(rest) + " twice");
}

}  // namespace

std::string manifest_text(const Manifest& manifest) {
  std::string text = std::string(kFirstLine) + "\nversion " + manifest.version + "\nengine " +
                     manifest.engine + "\ntime " + manifest.time + "\n";
  if (!manifest.schema.empty()) text += "schema " + manifest.schema + "\n";
  for (const std::string& path : manifest.folders) text += "folder " + path + "\n";
  // Paths are written without escaping. They come last on the line, so spaces survive; a line
  // break would start a new line, and plain_member_path keeps such names out of the tree that is
  // backed up.
  for (const auto& [path, file] : manifest.files)
    text += "file " + file.sha256 + " " + std::to_string(file.size) + " " + path + "\n";
  return text;
}

Manifest parse_manifest(std::string_view text) {
  Manifest manifest;
  int line_no = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line break is still read; the empty text then ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (++line_no == 1) {
      if (line != kFirstLine) throw std::runtime_error("the manifest is not one of orvopro backup");
      continue;
    }
    const std::string_view key = cut_word(line);
    // A repeated single field overwrites the earlier value. Lines with an empty key are passed
    // over, while a folder line without a path falls through to the unknown field error.
    if (key == "version")
      manifest.version = line;
    else if (key == "engine")
      manifest.engine = line;
    else if (key == "time")
      manifest.time = line;
    else if (key == "schema")
      manifest.schema = line;
    else if (key == "file")
      parse_file_line(line, manifest, line_no);
    else if (key == "folder" && !line.empty())
      manifest.folders.emplace(line);
    else if (!key.empty())
      throw std::runtime_error("the manifest's line " + std::to_string(line_no) +
                               " has an unknown field " + std::string(key));
  }
  if (line_no == 0) throw std::runtime_error("the manifest is empty");
  if (manifest.engine != "sqlite" && manifest.engine != "postgresql")
    throw std::runtime_error("the manifest names no known engine");
  return manifest;
}

// Checks each part between slashes by itself: "data/logs/a" is tested as "data", "logs" and "a". A
// leading, doubled or trailing slash yields an empty part, which is tested as well.
bool plain_member_path(std::string_view path) {
  if (path.empty()) return false;
  for (;;) {
    const size_t slash = path.find('/');
    if (!site::plain_name(path.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    path = path.substr(slash + 1);
  }
}

Sha256::Sha256() {
  // sodium_init returns 1 when it has run before, so only a negative result is an error and each
  // new sum may call it.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
  crypto_hash_sha256_init(&state_);
}

void Sha256::add(const void* data, std::size_t size) {
  crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), size);
}

// Finalising uses up the state, so call this once, after the last add. The 32 bytes become 64 hex
// digits, the length parse_file_line demands, and the extra char holds the terminating null.
std::string Sha256::hex() {
  unsigned char sum[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state_, sum);
  char text[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(text, sizeof text, sum, sizeof sum);
  return text;
}

const char* program_version() {
  return ORVO_VERSION;
}

}  // namespace orvo::app
