/*
 * Builds the validators of a static file and tests a request's conditions against them.
 * not_modified splits If-None-Match with tags_of and compares each tag with the file's own after
 * opaque has removed the weak mark; the date is parsed only when that header is absent. Input that
 * cannot be read never counts as a match, so the file is then sent in full.
 */
#include "host/conditional_get.h"

#include <cstdio>

#include "base/text.h"

namespace orvo::host {

std::string etag_of(const FileStamp& stamp) {
  char tag[96];
  // Inode 42 and size 4096 give a tag starting W/"2a-1000-; a change of inode, size or
  // modification time gives a new tag.
  std::snprintf(tag, sizeof tag, "W/\"%llx-%llx-%llx\"", static_cast<unsigned long long>(stamp.ino),
                static_cast<unsigned long long>(stamp.size),
                static_cast<unsigned long long>(stamp.mtime.count()));
  return tag;
}

std::string http_date(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  // English names come from these tables, so the date does not depend on the locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return text;
}

std::optional<std::time_t> parse_http_date(std::string_view text) {
  const std::string s(text::trim(text));
  for (const char* format :
       {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y"}) {
    std::tm tm{};
    const char* end = strptime(s.c_str(), format, &tm);
    // The whole text must be used up, so trailing characters reject a format. timegm reads the
    // fields as UTC, whatever the local time zone.
    if (end && *end == '\0') return timegm(&tm);
  }
  return std::nullopt;
}

namespace {

// The opaque part of each entity tag of an If-None-Match list, without
// "W/"; "*" as itself. Stops at the first thing that is not a tag.
std::vector<std::string_view> tags_of(std::string_view list) {
  // The views point into the list, which must outlive them. W/"a", "b" gives "a" and "b", quotes
  // included; "a", x, "b" gives only "a".
  std::vector<std::string_view> tags;
  for (size_t i = 0;;) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == ',')) ++i;
    if (i >= list.size()) break;
    if (list[i] == '*') {
      tags.push_back("*");
      ++i;
      continue;
    }
    if (list.compare(i, 2, "W/") == 0) i += 2;
    if (i >= list.size() || list[i] != '"') break;
    const size_t close = list.find('"', i + 1);
    if (close == std::string_view::npos) break;
    tags.push_back(list.substr(i, close + 1 - i));
    i = close + 1;
  }
  return tags;
}

std::string_view opaque(std::string_view tag) {
  return tag.substr(0, 2) == "W/" ? tag.substr(2) : tag;
}

}  // namespace

bool not_modified(const Conditions& conditions, std::string_view etag, std::time_t mtime) {
  if (conditions.if_none_match) {
    for (std::string_view tag : tags_of(*conditions.if_none_match))
      if (tag == "*" || tag == opaque(etag)) return true;
    // No tag matched, so the answer is false even if If-Modified-Since would have allowed a 304.
    return false;
  }
  if (!conditions.if_modified_since) return false;
  const auto since = parse_http_date(*conditions.if_modified_since);
  return since && mtime <= *since;
}

}  // namespace orvo::host
