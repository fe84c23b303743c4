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
  // The lazy `.+?` ends at the first ">", so two tags on one line give two matches. The outer
  // brackets form the group that `all_matches` reads.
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

// `FindAndConsume` moves `input` past each match, so matches do not overlap and the loop ends.
// `match` only points into `text`, hence the copy into `found`.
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
// metadata and into the library, anything else as it came. `srcset` is
// set for a picture with smaller copies.
bool save_fetched(publish::Desk& desk, const std::string& url, const ImageFolder& to,
                  const std::string& name, std::string& srcset) {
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
    if (!item.widths.empty())
      srcset = store::media::srcset_of(to.address + name, item.width, item.widths);
  });
}

// Gives each image tag that loads `address` and has no srcset of its own
// the copies' `srcset` and `sizes`: written once into the body here, so
// that no page writer has anything to work out.
std::string with_srcset(std::string body, const std::string& address, const std::string& srcset) {
  const std::string attributes =
      " srcset=\"" + srcset + "\" sizes=\"" + store::media::kPictureSizes + "\"";
  for (size_t at = body.find(address); at != std::string::npos; at = body.find(address, at + 1)) {
    const size_t start = body.rfind('<', at);
    const size_t end = body.find('>', at);
    if (start == std::string::npos || end == std::string::npos || body.find('>', start) < at ||
        !text::iequals(body.substr(start, 4), "<img"))
      continue;
    if (text::to_lower(body.substr(start, end - start)).find("srcset") != std::string::npos)
      continue;
    body.insert(start + 4, attributes);
    at = end + attributes.size();
  }
  return body;
}

// One kind of tag: every remote address its tags load whose file type is
// allowed is fetched once, and the body loads the local copy instead.
// Returns nullopt when an address has no file type at all.
std::optional<std::string> localise(publish::Desk& desk, const std::string& body,
                                    const std::vector<std::string>& addresses,
                                    const ImageFolder& to) {
  const std::vector<std::string> allowed = text::split(to.extensions, '|');
  std::vector<std::string> remote, local, srcsets;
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
    std::string srcset;
    if (!save_fetched(desk, item, to, name, srcset)) continue;
    remote.push_back(item);
    local.push_back(to.address + name);
    srcsets.push_back(srcset);
  }
  std::string out = body;
  for (size_t i = 0; i < remote.size(); ++i) out = text::replace_all(out, remote[i], local[i]);
  for (size_t i = 0; i < remote.size(); ++i)
    if (!srcsets[i].empty()) out = with_srcset(std::move(out), local[i], srcsets[i]);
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

// The separator also stands before the first address: a and b give "||a||b", and no address gives
// "".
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

// Both ends of the range can occur, so the number has five digits: prefix "p" and "x.GIF" may give
// "p48213.gif". The generator is local to the call, so threads share no state here.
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
