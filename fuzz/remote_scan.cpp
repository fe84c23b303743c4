// The scan of an article body for the remote images and Flash movies it
// loads. Every address found is an "http://" address inside one tag, without
// quotes or line breaks, so the fetch that follows is given nothing else; the
// type read from it is one "."-part.
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "property.h"
#include "remote/localise.h"

namespace {

using orvo::fuzz::expect;

void check(const std::vector<std::string>& addresses, const std::string& body) {
  for (const std::string& address : addresses) {
    expect(orvo::text::iequals(address.substr(0, 7), "http://"),
           "a remote address starts with http://");
    expect(address.find_first_of("\"'\n>") == std::string::npos,
           "a remote address holds no quote, line break or tag end");
    expect(address.size() <= body.size(), "a remote address is no longer than the body");
    expect(orvo::remote::getfileext(address).find('.') == std::string::npos,
           "the file type of an address is its last \".\"-part");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  check(orvo::remote::image_addresses(body), body);
  check(orvo::remote::flash_addresses(body), body);
  // The single-tag scans, "||"-joined, on the whole body as one tag.
  const std::string spaced = orvo::remote::getremoteimages(body);
  const std::string quoted = orvo::remote::getremoteimages1(body);
  expect(spaced.empty() || spaced.starts_with("||"), "an address list starts with ||");
  expect(quoted.empty() || quoted.starts_with("||"), "an address list starts with ||");
  return 0;
}
