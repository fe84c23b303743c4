// Fetching a remote image or Flash movie and storing it under the site.
//
// A fetch speaks only http and https, redirects included, and connects only
// to addresses that `may_connect` accepts: the check is made on every address
// libcurl is about to connect to, after name resolution and after each
// redirect, so no spelling of a name or number reaches a refused address.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "publish/desk.h"
#include "remote/address_range.h"

namespace orvo::remote {

// Limits of one fetch, so that a slow or huge answer cannot hold a request.
struct FetchLimits {
  long connect_timeout_seconds = 10;
  long total_timeout_seconds = 60;
  long long max_bytes = 20LL << 20;
  long max_redirects = 5;
};

// The body of a completed GET, whatever its status; or nothing and why.
struct FetchResult {
  std::optional<std::string> body;
  std::string error;
};

// GETs `url`; `allow` names the ranges that may be reached although not public.
FetchResult fetch_remote(std::string_view url, const AllowList& allow,
                         const FetchLimits& limits = {});

// The body of `fetch_remote`, nullopt when the request did not complete. Never throws.
std::optional<std::string> gethttpimg(std::string_view url, const AllowList& allow = {},
                                      const FetchLimits& limits = {});

// Fetches `url` (trimmed), with the installation's allow list, and writes the
// bytes to `file`, replacing it. A fetch that does not complete, or a save that
// fails, is reported, nothing is written, and the result is false.
bool save2local(publish::Desk& desk, std::string_view url, const std::filesystem::path& file);

}  // namespace orvo::remote
