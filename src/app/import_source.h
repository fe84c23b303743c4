// What an import reads from its source file, in one neutral shape: a WXR
// export file (RSS 2.0 with the export's own elements: categories, tags,
// authors, posts, pages, attachments and their comments), or a plain RSS 2.0
// or Atom feed (its items only).
//
// Input is the file's bytes; a file that is not well-formed XML, or whose
// root is neither <rss> nor <feed>, throws a `std::runtime_error` naming the
// file (`origin`), the line and what the XML reader found there.
#pragma once

#include <string>
#include <vector>

namespace orvo::app::import {

struct SourceCategory {
  std::string slug, name, parent_slug;  // parent "" for a top category
};

struct SourceAuthor {
  std::string login, display_name, email;
};

struct SourceComment {
  std::string id, author, email, address, date, content;
  bool approved = false;
  std::string type;  // "" or "comment" for a reader's comment
};

struct SourceItem {
  std::string kind;  // "post", "page", "attachment" or another post type
  std::string guid, title, link, date, creator, content, excerpt;
  std::string status;                   // "publish", "draft", "private", "trash", ...
  std::vector<std::string> categories;  // slugs (WXR) or names (feeds)
  std::vector<std::string> tags;        // names
  std::vector<SourceComment> comments;
  std::string attachment_url;  // attachments only
};

struct Source {
  std::string id;  // names the site it came from: the export's base address or the feed's link
  std::string title;
  std::vector<SourceCategory> categories;
  std::vector<SourceAuthor> authors;
  std::vector<SourceItem> items;
};

// The WXR export file's content.
Source read_wxr(const std::string& bytes, const std::string& origin);

// A feed's items, each of kind "post" with status "publish".
Source read_feed(const std::string& bytes, const std::string& origin);

// "YYYY-MM-DD HH:MM:SS" of an RFC 822 date (RSS) or an RFC 3339 one (Atom),
// as written (no time zone change); "" when it is neither.
std::string feed_date(const std::string& text);

}  // namespace orvo::app::import
