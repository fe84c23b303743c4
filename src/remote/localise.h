// Images and Flash movies that an article body loads from other servers:
// fetched into the site's remote-image folder, and the body rewritten to load
// the local copies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "publish/desk.h"

namespace orvo::remote {

// The addresses found in one tag, each preceded by "||": those that end at a
// space, and those that end at a double quote.
std::string getremoteimages(const std::string& tag);
std::string getremoteimages1(const std::string& tag);

// Every address that the image tags ("<img ...>") of `body` load, tag by tag,
// each tag's addresses that end at a space first; and those of the Flash
// tags ("<embed ...>"), which end at a space. Kept apart, not "||"-joined, so
// that an address holding "||" stays one address.
std::vector<std::string> image_addresses(const std::string& body);
std::vector<std::string> flash_addresses(const std::string& body);

// The text after the last "." of `address`, lower-cased; the whole address when it has none.
std::string getfileext(const std::string& address);

// The prefix, a random number from 10000 to 99999, ".", and the lower-cased
// last "."-part of `name`.
std::string generaterandomfilename(const std::string& name, const std::string& prefix);

// Where the local copies go, and what is fetched.
struct ImageFolder {
  std::filesystem::path folder;  // the physical remote-image folder
  std::string address;           // its address, ending with "/"
  std::string root_url;          // the site root URL: addresses containing it are the site's own
  std::string prefix;            // of the file names made
  std::string extensions;        // the file types fetched, "|"-separated ("jpg|png")
  std::string site_folder{};     // the folder below the site root, ending with "/"
  std::string user{};            // who stored the body, for the media library
};

// Localises the images, then the Flash movies, of `body`. An address whose
// fetch failed is left as it was. A fetched picture (one that libvips reads)
// is stored as an upload is: without its metadata, with its smaller copies,
// and listed in the media library as a remote one; a picture with more
// pixels than `Config.MediaPixelLimit` counts as a failed fetch.
std::string convert2localaddr(publish::Desk& desk, const std::string& body, const ImageFolder& to);
std::string convertswf2localaddr(publish::Desk& desk, const std::string& body,
                                 const ImageFolder& to);

}  // namespace orvo::remote
