// Texts by key from the site's language file, and the result message box.
#pragma once

#include <string>
#include <string_view>

#include "front/context.h"

namespace orvo::front {

// The text of `key` in the language file "../language/<language code>", with
// "[" and "]" turned into "<" and ">". "none" when the file has no such key;
// "" for an empty key, and "" after reporting when the file is missing or broken.
std::string lang(Context& ctx, std::string_view key);

// Writes the message box. `outcome` "false" means the action succeeded; then
// `mode` 1 shows the caller's buttons `first` and `second`, any other mode the
// default OK button. Any other outcome shows the return button.
void succeed(Context& ctx, std::string_view outcome, std::string_view message,
             std::string_view mode, std::string_view first, std::string_view second);
inline void succeed(Context& ctx, std::string_view outcome, std::string_view message, int mode,
                    std::string_view first, std::string_view second) {
  succeed(ctx, outcome, message, std::to_string(mode), first, second);
}

}  // namespace orvo::front
