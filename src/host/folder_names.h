// The entry names of folders, remembered between requests, so that a name
// looked up without regard to letter case costs no folder scan.
//
// A folder's names are read again when its modification time (or identity)
// differs from when they were read. File systems take their times from a
// coarse clock, so an entry made just after a read can leave the folder's
// time as it was: names read within `kSettleTime` of the folder's last
// change may be incomplete. Such names are read again whenever a name is
// missing from them, and once more at their first use after that time; from
// then on the folder's time alone tells whether they still hold.
//
// Thread-safe; threads that need the same folder read at once share one
// read. Holds at most about `kMaxNames` names; the folders used least
// recently are forgotten first.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvo::host {

class FolderNames {
 public:
  using Nanos = std::chrono::nanoseconds;  // since the epoch, as file times are
  using Now = std::function<Nanos()>;

  // Longer than the coarsest time step of the file systems we serve from.
  static constexpr Nanos kSettleTime = std::chrono::seconds(2);
  static constexpr size_t kMaxNames = 1 << 18;

  // `now`: the wall clock the file system stamps times with; tests set it.
  explicit FolderNames(Now now = {});

  // The entry of `folder` whose name equals `name` without regard to ASCII
  // case, the least such name when several do (the same answer every time);
  // nullopt when none does or the folder cannot be read.
  std::optional<std::filesystem::path> find(const std::filesystem::path& folder,
                                            std::string_view name);

  // How many times a folder has been read; for tests.
  size_t reads() const;

 private:
  struct Names {
    std::vector<std::string> sorted;  // by lower-case name, then by name
    dev_t dev = 0;
    ino_t ino = 0;
    Nanos mtime{0};    // the folder's, when read
    Nanos read_at{0};  // taken before the folder's time and entries
    bool settled() const { return read_at - mtime > kSettleTime; }
    const std::string* find(std::string_view name) const;
  };
  using Entry = std::pair<std::string, std::shared_ptr<const Names>>;

  bool usable(const Names* names, const struct stat& st, std::string_view name) const;
  std::shared_ptr<const Names> read(const std::filesystem::path& folder);
  // `joined`: set when the read was another thread's, begun before.
  std::shared_ptr<const Names> shared_read(const std::filesystem::path& folder, bool& joined);
  std::shared_ptr<const Names> remembered(const std::string& key);
  void remember(const std::string& key, std::shared_ptr<const Names> names);
  void forget(const std::string& key);

  Now now_;
  mutable std::mutex mutex_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_folder_;
  std::unordered_map<std::string, std::shared_future<std::shared_ptr<const Names>>> in_flight_;
  size_t held_names_ = 0;
  size_t reads_ = 0;
};

}  // namespace orvo::host
