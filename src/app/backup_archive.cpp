/*
 * Turns files, folders and short texts into the members of one compressed tar, and walks such a
 * tar back member by member. A writer needs its members first and then one call of finish; each
 * add first sends a header with the exact size and then that many bytes. A reader alternates: next
 * moves to a member and read drains that same member. Every libarchive failure becomes a
 * std::runtime_error that carries the library's own text, so callers check no return codes.
 */
#include "app/backup_archive.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace orvo::app {

namespace fs = std::filesystem;

namespace {

// 64 KB, shared by the copy loop of add_file, the block size for opening an archive and the pieces
// handed to a sink.
constexpr std::size_t kChunk = 1 << 16;

struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// archive_error_string may give null, and adding null to a std::string is undefined, hence the
// fallback text.
[[noreturn]] void fail(const std::string& what, archive* a) {
  throw std::runtime_error(
      what + ": " + (archive_error_string(a) ? archive_error_string(a) : "unknown archive error"));
}

// Closes the descriptor on every way out of add_file, including the throws halfway through a copy.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

void ArchiveCloser::operator()(archive* a) const {
  archive_free(a);
}

ArchiveWriter::ArchiveWriter(const fs::path& file) : file_(file), archive_(archive_write_new()) {
  if (!archive_) throw std::runtime_error("cannot start the archive " + file.string());
  if (archive_write_set_format_pax_restricted(archive_.get()) != ARCHIVE_OK ||
      archive_write_add_filter_gzip(archive_.get()) != ARCHIVE_OK ||
      archive_write_open_filename(archive_.get(), file.c_str()) != ARCHIVE_OK)
    fail("cannot write the archive " + file.string(), archive_.get());
}

// Used for all three kinds of member. The time stored is that of the backup, not of the source,
// and the permissions are fixed too, so neither can be recovered from the archive. Anything but
// ARCHIVE_OK counts as failure, warnings included.
void ArchiveWriter::header(const std::string& member, std::int64_t size, bool folder) {
  std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), member.c_str());
  archive_entry_set_size(entry.get(), size);
  archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
  archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
  archive_entry_set_mtime(entry.get(), ::time(nullptr), 0);
  if (archive_write_header(archive_.get(), entry.get()) != ARCHIVE_OK)
    fail("cannot add " + member + " to " + file_.string(), archive_.get());
}

ManifestFile ArchiveWriter::add_file(const std::string& member, const fs::path& source) {
  // O_NOFOLLOW makes the open fail if the last part of the path has become a symbolic link since
  // the caller looked. The type and size are then taken from this descriptor, not from the path,
  // so they describe the very file that is read.
  Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (in.fd < 0) throw std::runtime_error("cannot read " + source.string());
  struct stat st {};
  if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error(source.string() + " is not a regular file");
  // A file that grows meanwhile (the event log) is taken up to the size seen
  // now: the header fixes the size before the bytes.
  const std::int64_t size = st.st_size;
  header(member, size);
  Sha256 sum;
  std::vector<char> buffer(kChunk);
  // Counts down the bytes still owed to the header. A file of 150000 bytes is read in pieces of at
  // most 65536, 65536 and 18928; a short read only means more rounds. An empty file skips the loop
  // and gets the sum of no bytes.
  std::int64_t left = size;
  while (left > 0) {
    const ssize_t got = ::read(in.fd, buffer.data(), std::min<std::int64_t>(left, kChunk));
    // The header has already promised the full size, so an early end cannot be mended within this
    // archive and the copy must stop.
    if (got <= 0) throw std::runtime_error(source.string() + " shrank while it was copied");
    sum.add(buffer.data(), static_cast<std::size_t>(got));
    if (archive_write_data(archive_.get(), buffer.data(), static_cast<std::size_t>(got)) != got)
      fail("cannot add " + member + " to " + file_.string(), archive_.get());
    left -= got;
  }
  return {sum.hex(), static_cast<std::uint64_t>(size)};
}

void ArchiveWriter::add_folder(const std::string& member) {
  header(member, 0, true);
}

void ArchiveWriter::add_text(const std::string& member, const std::string& text) {
  header(member, static_cast<std::int64_t>(text.size()));
  if (archive_write_data(archive_.get(), text.data(), text.size()) !=
      static_cast<la_ssize_t>(text.size()))
    fail("cannot add " + member + " to " + file_.string(), archive_.get());
}

// The closer ignores the result of archive_free, so this is the one place where a failure to flush
// the last block or the gzip trailer is noticed.
void ArchiveWriter::finish() {
  if (archive_write_close(archive_.get()) != ARCHIVE_OK)
    fail("cannot finish the archive " + file_.string(), archive_.get());
}

ArchiveReader::ArchiveReader(const fs::path& file) : file_(file), archive_(archive_read_new()) {
  if (!archive_) throw std::runtime_error("cannot read the archive " + file.string());
  archive_read_support_filter_gzip(archive_.get());
  archive_read_support_filter_zstd(archive_.get());
  archive_read_support_format_tar(archive_.get());
  if (archive_read_open_filename(archive_.get(), file.c_str(), kChunk) != ARCHIVE_OK)
    fail("cannot read the archive " + file.string(), archive_.get());
}

bool ArchiveReader::next(ArchiveMember& member) {
  archive_entry* entry = nullptr;
  const int rc = archive_read_next_header(archive_.get(), &entry);
  if (rc == ARCHIVE_EOF) return false;
  // The name of the member before is all that is known here, since the broken header gave none.
  if (rc != ARCHIVE_OK)
    fail("the archive " + file_.string() + " is damaged after " +
             (current_.empty() ? std::string("its start") : current_),
         archive_.get());
  const char* name = archive_entry_pathname(entry);
  member.path = current_ = name ? name : "";
  // A hard link in a tar can carry the regular file type, so it is ruled out by its link target;
  // both flags are then false.
  member.regular = archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry);
  member.folder = archive_entry_filetype(entry) == AE_IFDIR;
  member.size = archive_entry_size(entry);
  return true;
}

// Call it after next has returned true. The pieces share one buffer, so the sink must use or copy
// the bytes before it returns. An empty member never reaches the sink.
void ArchiveReader::read(const std::function<void(const char*, std::size_t)>& sink) {
  std::vector<char> buffer(kChunk);
  for (;;) {
    const la_ssize_t got = archive_read_data(archive_.get(), buffer.data(), buffer.size());
    if (got < 0)
      fail("the archive " + file_.string() + " is damaged in " + current_, archive_.get());
    if (got == 0) return;
    sink(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace orvo::app
