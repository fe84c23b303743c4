/*
 * Makes a work folder that its object deletes unless the stored path is empty, and flushes single
 * files.
 */
#include "app/temp_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace orvo::app {

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& place, const std::string& prefix) {
  std::string name = (place / (prefix + ".XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's in this buffer.
  if (!::mkdtemp(name.data()))
    throw std::runtime_error("cannot make a work folder in " + place.string());
  path_ = name;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void sync_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot flush " + file.string() + " to the disk");
  }
  ::close(fd);
}

}  // namespace orvo::app
