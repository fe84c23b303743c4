// The public scripts' template files, compiled into the program from
// src/reader/templates (see cmake/embed_files.cmake), by file name
// ("notice.mustache").
#pragma once

#include <map>
#include <string_view>

namespace orvo::reader {

const std::map<std::string_view, std::string_view>& embedded_files();

}  // namespace orvo::reader
