// A folder of the backup's and the restore's own, made with a fresh name
// beside where their result goes (so a rename moves the result into place),
// and removed with everything in it when the object goes, unless kept.
#pragma once

#include <filesystem>
#include <string>

namespace orvo::app {

class TempFolder {
 public:
  // Makes `place`/`prefix`.XXXXXX; throws naming it when it cannot.
  TempFolder(const std::filesystem::path& place, const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder was renamed into place: nothing to remove.
  void keep() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

// Flushes the file's bytes to the disk, so a rename after it never shows a
// name whose content is lost in a crash.
void sync_file(const std::filesystem::path& file);

}  // namespace orvo::app
