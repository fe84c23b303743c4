// What readers' tools look for in a public page's head, as template tags any
// theme can place:
//
//   [qx:plaintitle]  the article's title as plain HTML text, for <title>
//   [qx:headmeta]    canonical link, meta description, Open Graph and Twitter
//                    card tags and a JSON-LD NewsArticle of the article
//   [qx:feedlinks]   <link rel="alternate"> to the site's feed and, on a
//                    category's page or article, the category's feed
//
// The tags are matched in any letter case. Every value is escaped for where
// it lands: HTML attributes and text by entities, the JSON-LD by JSON string
// escapes that also turn "<" into \u003c, so no value can end the script.
#pragma once

#include <optional>
#include <string>

#include "base/clock.h"
#include "publish/desk.h"

namespace orvo::pages {

inline constexpr size_t kDescriptionLength = 160;

struct ReaderMeta {
  std::string title;
  std::string description;  // plain text
  std::string page_url;     // the page's public address
  std::string picture_url;  // "" when the article has no picture
  std::string author;       // "" when unknown
  std::string site_name;
  std::optional<LocalTime> published, modified;
};

// The description of an article: its short title when it has one, else the
// start of its body as plain text, at most kDescriptionLength characters.
std::string article_description(const std::string& short_title, const std::string& body);

// A picture's public address: an http(s) address as it is, a path from the
// site root ("/img/a.jpg") or below it ("img/a.jpg") under `root_url`; "" for
// none, or for an address of another scheme.
std::string picture_address(const std::string& root_url, const std::string& pic_path);

// The markup of [qx:headmeta].
std::string head_meta(const ReaderMeta& meta);

// The markup of [qx:feedlinks]: the site's feed at `root_url` "rss.xml", then
// the category's when `category_folder_url` (its folder below the root, "a/b/")
// is not empty.
std::string feed_links(const std::string& root_url, const std::string& site_name,
                       const std::string& category_folder_url, const std::string& category_name);

// `text` with each of the three tags, in any case, replaced by its markup, in
// one pass: tags inside the markup put in are left as they are.
std::string fill_reader_tags(const std::string& text, const std::string& plain_title,
                             const std::string& head, const std::string& feeds);

// An index page's `text` with [qx:feedlinks] filled: the site's feed, and the
// feed of the category of `chain` ("2,3") when it is not empty. A text
// without the tag is returned as it is, and nothing is looked up.
std::string fill_feed_links(publish::Desk& desk, const std::string& text, const std::string& chain);

}  // namespace orvo::pages
