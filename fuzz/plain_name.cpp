// The plain-name check of names joined into paths. No accepted name leaves
// its folder or names a folder of its own: joined below a folder it is one
// entry of that folder, however the path is normalised, and no control
// character reaches a file name or a log line.
#include "site/plain_name.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/failure.h"
#include "property.h"

namespace {

using orvo::fuzz::expect;
namespace fs = std::filesystem;

bool one_entry_below(const fs::path& folder, const std::string& name) {
  const fs::path joined = (folder / name).lexically_normal();
  return joined.parent_path() == folder && joined.filename() == fs::path(name) &&
         std::distance(fs::path(name).begin(), fs::path(name).end()) == 1;
}

bool has_control(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(name[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const bool plain = orvo::site::plain_name(name);
  bool thrown = false;
  try {
    expect(&orvo::site::checked(name, "FileName") == &name, "checked gives back the name itself");
  } catch (const orvo::Failure&) {
    thrown = true;
  }
  expect(thrown == !plain, "checked refuses exactly the names that are not plain");
  if (!plain) return 0;
  expect(one_entry_below("/site/news/20050301", name), "a plain name stays in its folder");
  expect(!has_control(name), "a plain name holds no control character");
  return 0;
}
