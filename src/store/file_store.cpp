#include "store/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "base/failure.h"

namespace orvo::store {

namespace {

Failure file_failure(std::string_view what, const path& p, std::source_location where,
                     int err = errno) {
  return Failure(failure_number::kFileStore,
                 std::string(what) + " " + p.string() + ": " + std::strerror(err), where);
}

// Writes `bytes` to a fresh temporary file beside `target`, then renames it
// over `target`: the rename is atomic, so the old or the new file is seen, never a mix.
void replace_file(const path& target, std::string_view bytes, std::source_location where) {
  std::random_device seed;
  const path temp =
      target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(seed()));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw file_failure("cannot create", target, where);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw file_failure("cannot write", target, where, err);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || std::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw file_failure("cannot write", target, where, err);
  }
}

}  // namespace

bool matches_pattern(std::string_view name, std::string_view pattern) {
  // Greedy-free wildcard match: remember the last "*" and retry from there.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// --- TextWriter ---

TextWriter::TextWriter(TextWriter&& other) noexcept
    : target_(std::move(other.target_)), text_(std::move(other.text_)), open_(other.open_) {
  other.open_ = false;
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  target_ = std::move(other.target_);
  text_ = std::move(other.text_);
  open_ = other.open_;
  other.open_ = false;
  return *this;
}

TextWriter::~TextWriter() = default;

void TextWriter::close(std::source_location where) {
  if (!open_) return;
  open_ = false;
  replace_file(target_, text_, where);
}

// --- TextReader ---

bool TextReader::at_end() {
  return in_->peek() == std::char_traits<char>::eof();
}

std::string TextReader::read_line(std::source_location where) {
  std::string line;
  if (!std::getline(*in_, line))
    throw Failure(failure_number::kFileStore, "Input past end of file", where);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// --- FileStore ---

bool FileStore::folder_exists(const path& folder) const {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}

void FileStore::create_folder(const path& folder, std::source_location where) const {
  if (::mkdir(folder.c_str(), 0755) != 0 && !(errno == EEXIST && folder_exists(folder)))
    throw file_failure("cannot create folder", folder, where);
}

bool FileStore::file_exists(const path& file) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

int FileStore::delete_files(const path& folder, std::string_view pattern,
                            std::source_location where) const {
  if (pattern.find('/') != std::string_view::npos)
    throw Failure(failure_number::kInvalidArgument,
                  "file pattern names another folder: " + std::string(pattern), where);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) throw file_failure("cannot list", folder, where, ec.value());
  int removed = 0;
  for (const auto& entry : it) {
    if (!entry.is_regular_file(ec)) continue;
    if (!matches_pattern(entry.path().filename().string(), pattern)) continue;
    if (!std::filesystem::remove(entry.path(), ec))
      throw file_failure("cannot delete", entry.path(), where, ec.value());
    ++removed;
  }
  return removed;
}

void FileStore::delete_file(const path& file, std::source_location where) const {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) throw file_failure("cannot delete", file, where, ec.value());
}

void FileStore::write_text_file(const path& file, std::string_view text,
                                std::source_location where) const {
  replace_file(file, text, where);
}

TextReader FileStore::open_text_file(const path& file, std::source_location where) const {
  auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
  if (!*in) throw file_failure("cannot open", file, where);
  return TextReader(std::move(in));
}

void FileStore::save_bytes(const path& file, std::string_view bytes,
                           std::source_location where) const {
  replace_file(file, bytes, where);
}

}  // namespace orvo::store
