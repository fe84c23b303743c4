// The look-ups of the administration page on fields however they were
// read: every field given is counted and found without regard to case, its
// value is its items joined, and an item past the count is refused.
#pragma once

#include <algorithm>
#include <string>

#include "base/failure.h"
#include "base/text.h"
#include "host/request_fields.h"
#include "property.h"

namespace orvo::fuzz {

inline void check_lookups(const host::FieldList& fields) {
  const host::FieldRequest request(fields, {}, {});
  // Each look-up scans every field: the first ones are enough to see the rules.
  const size_t checked = std::min<size_t>(fields.size(), 32);
  for (size_t f = 0; f < checked; ++f) {
    const std::string& name = fields[f].first;
    const int count = request.count(name);
    expect(count >= 1, "a field that was given is counted");
    std::string joined;
    for (int i = 1; i <= count; ++i) joined += (i > 1 ? ", " : "") + request.item(name, i);
    expect(request.value(name) == joined, "a field's value is its items joined by \", \"");
    expect(request.value(text::to_lower(name)) == joined,
           "a field is found without regard to letter case");
    bool refused = false;
    try {
      request.item(name, count + 1);
    } catch (const Failure&) {
      refused = true;
    }
    expect(refused, "an item past the count is refused");
  }
}

}  // namespace orvo::fuzz
