// The public site as static files: which file a URL path names, and its type.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::host {

// The file below `root` that the decoded URL path names, or nullopt when it
// names none or one that is never served. A name that is not found is looked
// up again without regard to letter case, one folder level at a time. A
// folder stands for its "index.htm". Never served: anything outside `root`
// (".." segments, links that lead out), hidden names (".x") and ".asp" sources.
std::optional<std::filesystem::path> resolve_static(const std::filesystem::path& root,
                                                    std::string_view url_path);

// The Content-Type for a file, from its extension.
std::string content_type_of(const std::filesystem::path& file);

}  // namespace orvo::host
