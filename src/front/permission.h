// Permission keys such as "news|add" and "news|he|del", tested against the
// logged-in user's class (`Purview`) and permission list (`SystemSet`).
#pragma once

#include <string_view>

#include "front/context.h"

namespace orvo::front {

// "Admin" (exact case) holds every key; anyone else holds the keys that occur
// in `permissions` (case-sensitive containment).
bool holds_permission(std::string_view user_class, std::string_view permissions,
                      std::string_view key);

// Returns when the user holds `key`; otherwise shows the refusal box and ends the request.
void chkpermission(Context& ctx, std::string_view key);

}  // namespace orvo::front
