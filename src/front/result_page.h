// The frame of the administration page's result page, around what the
// operations write (message boxes, progress displays, error lines): a head in
// standards mode with the site's language as `lang`, the charset of the
// language file, the viewport, a title from the language file, the console's
// stylesheet and the site's script of `Movego` and `menugo`; then `<main>`,
// which the operations write into; and at the end of the request the closing
// tags. The head goes out before anything else, so a page that streams has it
// before its first flush. A redirect replaces the page: no end follows one.
#pragma once

#include <string>
#include <string_view>

#include "front/context.h"

namespace orvo::front {

// The console's stylesheet and the script that marks the boxes' decoration.
inline constexpr std::string_view kConsoleStylesheet = "/admin/console/console.css";
inline constexpr std::string_view kResultScript = "/admin/console/result.js";

// Writes the head and opens `<main>`. `result` is the request's action: the
// regeneration ("Ref") has a title of its own.
void open_result_page(Context& ctx, std::string_view result);

// Closes `<main>`, `<body>` and `<html>` when the page was opened and not
// replaced by a redirect; writes nothing otherwise, and nothing a second time.
void close_result_page(Context& ctx);

// Replaces the page with a redirect to `location`.
void redirect_result_page(Context& ctx, std::string_view location,
                          std::source_location where = std::source_location::current());

}  // namespace orvo::front
