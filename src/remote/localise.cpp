#include "remote/localise.h"

#include <re2/re2.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "base/clock.h"
#include "base/failure.h"
#include "base/text.h"
#include "publish/failures.h"
#include "remote/address_range.h"
#include "remote/fetch.h"
#include "store/image_file.h"
#include "store/media_files.h"

namespace orvo::remote {

namespace {

RE2::Options case_insensitive() {
  RE2::Options options;
  options.set_case_sensitive(false);  // "." does not match a line break: RE2's default
  return options;
}

// The patterns are compiled once; RE2 objects are immutable and thread-safe.
const RE2& image_tag() {
  static const RE2 re("(<img.+?>)", case_insensitive());
  return re;
}
const RE2& flash_tag() {
  static const RE2 re("(<embed.+?>)", case_insensitive());
  return re;
}
const RE2& address_to_space() {
  static const RE2 re("(http://.+? )", case_insensitive());
  return re;
}
const RE2& address_to_quote() {
  static const RE2 re("(http://.+?\")", case_insensitive());
  return re;
}

std::vector<std::string> all_matches(const std::string& text, const RE2& re) {
  std::vector<std::string> found;
  re2::StringPiece input(text);
  re2::StringPiece match;
  while (RE2::FindAndConsume(&input, re, &match)) found.emplace_back(match.data(), match.size());
  return found;
}

std::string without_quotes(std::string s) {
  std::erase(s, '"');
  std::erase(s, '\'');
  return s;
}

// Fetches `url` as `name` of the folder; a picture goes in without its
// metadata and into the library, anything else as it came.
bool save_fetched(publish::Desk& desk, const std::string& url, const ImageFolder& to,
                  const std::string& name) {
  return publish::guarded(desk, "save2local", [&] {
    const std::string address(text::trim(url));
    const FetchResult fetched = fetch_remote(address, parse_allow_list(desk.fetch_allow()));
    if (!fetched.body)
      throw Failure(failure_number::kFileStore,
                    "the remote file " + address + " could not be fetched: " + fetched.error);
    const std::optional<store::Picture> picture = store::Picture::read(*fetched.body);
    if (!picture) {
      desk.files().save_bytes(to.folder / name, *fetched.body);
      return;
    }
    // From the header alone, before the pixels are decoded.
    const std::int64_t limit = store::media::pixel_limit(desk.db());
    if (picture->pixels() > limit)
      throw Failure(
          failure_number::kInvalidArgument,
          "the remote picture " + address + " has more than " + std::to_string(limit) + " pixels");
    store::media::Item item =
        store::write_picture(desk.files(), *picture, to.folder, to.site_folder, name);
    item.origin = "remote";
    item.source_url = address;
    item.uploaded_by = to.user;
    item.uploaded_at = general_date(desk.clock().now());
    store::media::add(desk.db(), item);
  });
}

// One kind of tag: every remote address its tags load whose file type is
// allowed is fetched once, and the body loads the local copy instead.
// Returns nullopt when an address has no file type at all.
std::optional<std::string> localise(publish::Desk& desk, const std::string& body,
                                    const std::vector<std::string>& addresses,
                                    const ImageFolder& to) {
  const std::vector<std::string> allowed = text::split(to.extensions, '|');
  std::vector<std::string> remote, local;
  std::string fetched;  // the remote addresses so far, "||"-joined
  for (const std::string& item : addresses) {
    if (item.empty() || item.find(to.root_url) != std::string::npos ||
        fetched.find(item) != std::string::npos)
      continue;
    if (item.find('.') == std::string::npos) return std::nullopt;
    const std::string type = getfileext(item);
    if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) continue;
    const std::string name = generaterandomfilename(item, to.prefix);
    fetched += "||" + item;
    // A failed fetch leaves no local copy, so the body keeps loading the original.
    if (!save_fetched(desk, item, to, name)) continue;
    remote.push_back(item);
    local.push_back(to.address + name);
  }
  std::string out = body;
  for (size_t i = 0; i < remote.size(); ++i) out = text::replace_all(out, remote[i], local[i]);
  return out;
}

std::vector<std::string> addresses_in(const std::string& tag, const RE2& re, bool drop_last) {
  std::vector<std::string> found;
  for (std::string match : all_matches(tag, re)) {
    if (drop_last) match.pop_back();
    found.push_back(without_quotes(std::move(match)));
  }
  return found;
}

std::string joined(const std::vector<std::string>& addresses) {
  std::string list;
  for (const std::string& address : addresses) list += "||" + address;
  return list;
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

std::string getremoteimages(const std::string& tag) {
  return joined(addresses_in(tag, address_to_space(), true));
}

std::string getremoteimages1(const std::string& tag) {
  return joined(addresses_in(tag, address_to_quote(), false));
}

std::vector<std::string> image_addresses(const std::string& body) {
  std::vector<std::string> addresses;
  for (const std::string& tag : all_matches(body, image_tag())) {
    append(addresses, addresses_in(tag, address_to_space(), true));
    append(addresses, addresses_in(tag, address_to_quote(), false));
  }
  return addresses;
}

std::vector<std::string> flash_addresses(const std::string& body) {
  std::vector<std::string> addresses;
  for (const std::string& tag : all_matches(body, flash_tag()))
    append(addresses, addresses_in(tag, address_to_space(), true));
  return addresses;
}

std::string getfileext(const std::string& address) {
  const size_t dot = address.rfind('.');
  return text::to_lower(dot == std::string::npos ? address : address.substr(dot + 1));
}

std::string generaterandomfilename(const std::string& name, const std::string& prefix) {
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> number(10000, 99999);
  return prefix + std::to_string(number(random)) + "." + getfileext(name);
}

std::string convert2localaddr(publish::Desk& desk, const std::string& body, const ImageFolder& to) {
  std::string result = body;
  publish::guarded(desk, "convert2localaddr", [&] {
    const auto images = localise(desk, body, image_addresses(body), to);
    if (!images) return;  // an address without a file type: the body stays as it was
    result = convertswf2localaddr(desk, *images, to);
  });
  return result;
}

std::string convertswf2localaddr(publish::Desk& desk, const std::string& body,
                                 const ImageFolder& to) {
  std::string result = body;
  publish::guarded(desk, "convertswf2localaddr", [&] {
    if (const auto movies = localise(desk, body, flash_addresses(body), to)) result = *movies;
  });
  return result;
}

}  // namespace orvo::remote
