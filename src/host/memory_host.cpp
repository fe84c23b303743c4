/*
 * Refuses a redirect once output has been flushed, and finds session values by name without regard
 * to case.
 */
#include "host/memory_host.h"

#include "base/failure.h"
#include "base/text.h"

namespace orvo::host {

void MemoryResponse::redirect(std::string_view location, std::source_location where) {
  if (!flushes_.empty())
    throw Failure(failure_number::kInvalidArgument,
                  "cannot redirect: the page has already been sent", where);
  redirect_ = std::string(location);
}

// Scans every entry because the map's own lookup is case-sensitive; a missing name gives "".
std::string MemorySession::value(std::string_view name) const {
  for (const auto& [key, value] : values_)
    if (text::iequals(key, name)) return value;
  return "";
}

}  // namespace orvo::host
