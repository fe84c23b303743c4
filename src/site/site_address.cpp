/*
 * Judges an address by its form alone; the pattern must match the whole text.
 */
#include "site/site_address.h"

#include <re2/re2.h>

namespace orvo::site {

bool site_address(std::string_view address) {
  static const RE2 kAddress(R"((\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:[0-9]{1,5})?)");
  return address.size() <= 255 && RE2::FullMatch(address, kAddress);
}

}  // namespace orvo::site
