// The console's template files, the stylesheet and the script, compiled into
// the program from src/console/templates (see cmake/embed_files.cmake), by
// file name ("editor.mustache", "console.css").
#pragma once

#include <map>
#include <string_view>

namespace orvo::console {

const std::map<std::string_view, std::string_view>& embedded_files();

}  // namespace orvo::console
