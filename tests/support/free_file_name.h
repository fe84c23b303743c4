// Test rows of `News` follow the engine's rule that no two articles of one
// category chain and date folder share a file name (a unique index holds it).
#pragma once

#include <string>

#include "store/database.h"

namespace orvo::testing {

// `wanted` when no article of `chain` in `date_path` has it, else the next
// higher six-digit name that is free.
std::string free_file_name(store::Database& db, const std::string& chain,
                           const std::string& date_path, const std::string& wanted);

}  // namespace orvo::testing
