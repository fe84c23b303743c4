// The SQLite engine: one connection to a database file, with its prepared
// statements kept by SQL text and reused (reset, bindings cleared) when the
// same text comes again, so a statement run once per article is compiled once
// per run. WAL mode and a busy time-out let several connections to one file
// write without one failing. Failures carry SQLite's extended result code.
#pragma once

#include <filesystem>
#include <memory>
#include <source_location>

#include "store/engine.h"

namespace orvo::store {

// Opens the file; `create` makes it when it is missing, otherwise a missing
// file fails.
std::unique_ptr<Engine> open_sqlite(const std::filesystem::path& file, bool create,
                                    std::source_location where);

}  // namespace orvo::store
