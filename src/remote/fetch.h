// Fetching a remote image or Flash movie and storing it under the site.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "front/context.h"

namespace orvo::remote {

// Limits of one fetch, so that a slow or huge answer cannot hold a request.
struct FetchLimits {
  long connect_timeout_seconds = 10;
  long total_timeout_seconds = 60;
  long long max_bytes = 20LL << 20;
  long max_redirects = 5;
};

// The body of the answer to a GET of `url` (http or https), whatever its
// status; nullopt when the request did not complete. Never throws.
std::optional<std::string> gethttpimg(std::string_view url, const FetchLimits& limits = {});

// Fetches `url` (trimmed) and writes the bytes to `file`, replacing it. A
// fetch that does not complete, or a save that fails, is reported and
// nothing is written.
void save2local(front::Context& ctx, std::string_view url, const std::filesystem::path& file);

}  // namespace orvo::remote
