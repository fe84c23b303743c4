// The public site as static files: which file a URL path names, its type,
// and its contents, read once and kept while the file stays as it was.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/entry_open.h"
#include "host/file_cache.h"
#include "host/folder_names.h"
#include "host/resolved_paths.h"

namespace orvo::host {

// A file ready to send: its whole contents, or, when it is too large to
// keep, an open handle to read them from.
struct StaticFile {
  std::string path;
  FileStamp stamp;
  std::shared_ptr<const CachedFile> contents;  // null when `handle` is set
  std::shared_ptr<const FileHandle> handle;
  // `contents` are the cache's: what is made from them (compressed forms)
  // serves later requests too. Otherwise they are read again next time.
  bool kept = false;
};

// What is never served, whatever name, link or hard link leads to it: the
// folders (with all below them) and the files, by what they are on disk. The
// instance's data folder and the database's files go here: serving the
// database would open it, and closing that descriptor would drop the
// server's own locks on it.
struct PrivatePaths {
  std::vector<std::filesystem::path> folders;
  std::vector<std::filesystem::path> files;
};

class StaticSite {
 public:
  StaticSite(std::filesystem::path root, size_t cache_bytes = FileCache::kDefaultCapacity,
             FolderNames::Now now = {}, PrivatePaths never_served = {});

  // The file below the root that the decoded URL path names, with its
  // contents, or nullopt when it names none, one that is never served or
  // one that cannot be read. A name that is not found is looked up again
  // without regard to letter case, one folder level at a time. A folder
  // stands for its "index.htm". Never served: anything reached through a
  // symbolic link (inside the root or not), anything outside the root
  // (".." segments), hidden names (".x"), ".asp" sources, and the private
  // paths. Each name is opened below the one before it, as a path only, and
  // checked before any file is opened for reading. A path found before, as
  // spelt, is opened again in one step below the root, no link on the way,
  // and served from the cache while the file has the stamp it was kept with
  // (its change time moves with every new link to it). Which folders and
  // files are private is looked at again every second.
  std::optional<StaticFile> open(std::string_view url_path);

  const FolderNames& folder_names() const { return names_; }
  const FileCache& cache() const { return cache_; }

 private:
  // A file of the site, open as a path only, and the folder it is in.
  struct Found {
    FileHandle folder{-1}, entry{-1};
    std::string name, path;
    struct stat st {};
    bool exact = true;  // every name found as spelt
  };
  struct PrivateIds {
    std::vector<FileId> folders, files;
  };
  // What every request looks at, taken again when older than a second.
  struct Snapshot {
    FileHandle root{-1};
    PrivateIds never;
    std::chrono::steady_clock::time_point taken;
  };

  const Snapshot& snapshot();
  std::optional<StaticFile> open_known(std::string_view url_path, const Snapshot& now);
  std::optional<Found> locate(const std::vector<std::string>& segments, const PrivateIds& never);
  bool step(Found& at, const std::string& name, const PrivateIds& never);
  FileHandle find_entry(int folder, const std::string& folder_path, const std::string& name,
                        std::string& found, struct stat& st);
  bool private_file(const Found& file, const PrivateIds& never) const;
  PrivateIds private_ids() const;
  std::optional<StaticFile> read(const Found& file);

  std::filesystem::path root_;
  PrivatePaths never_served_;
  FolderNames::Now now_;
  FolderNames names_;
  FileCache cache_;
  EntryOpener opener_;
  ResolvedPaths resolved_;
  // Read without a lock by every request; replaced under the mutex, the
  // replaced ones kept a while for the requests that may still read them.
  std::atomic<const Snapshot*> snapshot_{nullptr};
  std::mutex snapshot_mutex_;
  std::deque<std::unique_ptr<const Snapshot>> snapshots_;
};

// The Content-Type for a file (a path or a name), from its extension.
std::string content_type_of(std::string_view file);

}  // namespace orvo::host
