/*
 * Checks a permission key for the current user: chkpermission asks holds_permission and, on
 * refusal, shows the box through succeed, then throws EndOfRequest, which guarded lets through to
 * stop the callers too.
 */
#include "front/permission.h"

#include "front/error_handler.h"
#include "front/lang.h"

namespace orvo::front {

bool holds_permission(std::string_view user_class, std::string_view permissions,
                      std::string_view key) {
  return user_class == "Admin" || permissions.find(key) != std::string_view::npos;
}

void chkpermission(Context& ctx, std::string_view key) {
  guarded(ctx, "chkpermission", [&] {
    if (holds_permission(ctx.user_class, ctx.permissions, key)) return;
    succeed(ctx, "true", lang(ctx, "menu_3"), "", "", "");
    end_request();
  });
}

}  // namespace orvo::front
