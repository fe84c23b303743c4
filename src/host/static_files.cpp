#include "host/static_files.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/text.h"

namespace orvo::host {

namespace fs = std::filesystem;

namespace {

// The entry of `folder` named `name`, exactly or else without regard to case.
std::optional<fs::path> find_entry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return folder / name;
  std::vector<fs::path> matches;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (text::iequals(entry.path().filename().string(), name)) matches.push_back(entry.path());
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());  // the same answer every time
}

bool servable_name(const std::string& name) {
  return !name.empty() && name.front() != '.' &&
         !text::iequals(fs::path(name).extension().string(), ".asp");
}

bool inside(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path real_file = fs::canonical(file, ec);
  if (ec) return false;
  const auto [end, _] =
      std::mismatch(real_root.begin(), real_root.end(), real_file.begin(), real_file.end());
  return end == real_root.end();
}

}  // namespace

std::optional<fs::path> resolve_static(const fs::path& root, std::string_view url_path) {
  if (url_path.empty() || url_path.front() != '/') return std::nullopt;
  if (url_path.find('\\') != std::string_view::npos ||
      url_path.find('\0') != std::string_view::npos)
    return std::nullopt;
  fs::path current = root;
  std::error_code ec;
  for (const std::string& segment : text::split(url_path.substr(1), '/')) {
    if (segment.empty()) continue;
    if (!servable_name(segment) || !fs::is_directory(current, ec)) return std::nullopt;
    const auto next = find_entry(current, segment);
    if (!next) return std::nullopt;
    current = *next;
  }
  if (fs::is_directory(current, ec)) {
    const auto index = find_entry(current, "index.htm");
    if (!index) return std::nullopt;
    current = *index;
  }
  if (!fs::is_regular_file(current, ec) || !servable_name(current.filename().string()) ||
      !inside(root, current))
    return std::nullopt;
  return current;
}

std::string content_type_of(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".shtml", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".json", "application/json"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".bmp", "image/bmp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".swf", "application/x-shockwave-flash"},
      {".pdf", "application/pdf"},
  };
  const auto it = types.find(text::to_lower(file.extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace orvo::host
