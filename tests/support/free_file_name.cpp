/*
 * Asks the database about one candidate after another, beginning with the wanted name.
 */
#include "support/free_file_name.h"

#include <cstdio>

#include "base/text.h"

namespace orvo::testing {

std::string free_file_name(store::Database& db, const std::string& chain,
                           const std::string& date_path, const std::string& wanted) {
  std::string name = wanted;
  // A wanted name that does not parse counts from 0, so its first substitute is 000001.
  for (long long n = text::parse_integer(wanted).value_or(0);
       !db.query("SELECT 1 FROM News WHERE CategoryID = ? AND DatePath = ? AND FileName = ?",
                 {chain, date_path, name})
            .eof();) {
    char next[24];
    std::snprintf(next, sizeof next, "%06lld", ++n);
    name = next;
  }
  return name;
}

}  // namespace orvo::testing
