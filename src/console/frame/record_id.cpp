/*
 * One full-match pattern decides; its 18-digit limit stays below 2^63.
 */
#include "console/frame/record_id.h"

#include <re2/re2.h>

namespace orvo::console {

bool whole_id(std::string_view text) {
  static const RE2 kId("[1-9][0-9]{0,17}");
  return RE2::FullMatch(text, kId);
}

}  // namespace orvo::console
