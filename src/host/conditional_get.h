// Validators of a static file (ETag, Last-Modified) and the answer to a
// conditional GET or HEAD: whether the browser's copy is still current, so
// that a 304 without a body will do.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_cache.h"

namespace orvo::host {

// A weak tag: the same file goes out plain, gzip or br, and the
// bytes then differ from the file's.
std::string etag_of(const FileStamp& stamp);

// An HTTP date (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT").
std::string http_date(std::time_t t);

// Reads the three date forms that HTTP allows: IMF-fixdate, the obsolete
// RFC 850 form and the asctime form. nullopt for anything else.
std::optional<std::time_t> parse_http_date(std::string_view text);

// The request's conditions; a header that was not sent is nullopt.
struct Conditions {
  std::optional<std::string> if_none_match;
  std::optional<std::string> if_modified_since;
};

// True when the file with `etag` and modification time `mtime` (seconds)
// satisfies neither condition's demand for a change. If-None-Match, when
// sent, decides alone (weak comparison, "*" matches any); otherwise
// If-Modified-Since, when it holds a date.
bool not_modified(const Conditions& conditions, std::string_view etag, std::time_t mtime);

}  // namespace orvo::host
