/*
 * Turns the bytes of a WXR export, an RSS 2.0 feed or an Atom feed into a Source made of plain
 * strings that no longer depends on the XML. Both readers start with parse, check the root
 * elements, and then walk the channel or feed, building one SourceItem per item; WXR and RSS first
 * settle which prefixes the file uses. A missing optional element is no error: pugixml hands back
 * a null node, which reads as "", so the fallbacks here are tests for empty text. Feed dates go
 * through feed_date, while WXR dates are kept as written.
 */
#include "app/import_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <stdexcept>

#include "base/text.h"

namespace orvo::app::import {

namespace {

// The export's own elements are named by namespace; their prefix is the file's choice.
constexpr std::string_view kExportSpace = "http://wordpress.org/export/";
constexpr std::string_view kContentSpace = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kExcerptSpace = "http://wordpress.org/export/1.2/excerpt/";
constexpr std::string_view kDcSpace = "http://purl.org/dc/elements/1.1/";

// Joins the node's own text and CDATA pieces, since a long body may be split over several CDATA
// sections. Text inside child elements is not included, and a null node gives "". Bodies use this
// untrimmed form; short fields go through trimmed_text.
std::string text_of(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& part : node.children())
    if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) text += part.value();
  return text;
}

std::string trimmed_text(const pugi::xml_node& node) {
  return std::string(text::trim(text_of(node)));
}

// The document keeps its own copy of the buffer, so it does not depend on `bytes` after this
// returns.
pugi::xml_document parse(const std::string& bytes, const std::string& origin) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    const auto end = bytes.begin() + std::clamp<std::ptrdiff_t>(result.offset, 0, bytes.size());
    const long line = 1 + std::count(bytes.begin(), end, '\n');
    throw std::runtime_error(origin + ": line " + std::to_string(line) + ": not well-formed XML (" +
                             result.description() + ")");
  }
  return doc;
}

// Element names with the file's prefixes: "wp:" + local name, or the local
// name alone when the file binds the namespace as the default.
class Names {
 public:
  // Reads the declarations on the root element alone. xmlns:wp="URI" is stored as URI -> "wp:",
  // with the colon included so that callers can simply append a local name.
  explicit Names(const pugi::xml_node& root) {
    for (const pugi::xml_attribute& a : root.attributes()) {
      const std::string_view name = a.name();
      if (name.starts_with("xmlns:")) prefixes_[a.value()] = std::string(name.substr(6)) + ":";
    }
  }
  // The prefix of the first namespace whose URI starts with `space`.
  std::string of(std::string_view space, std::string_view fallback) const {
    // Matching by the start of the URI lets kExportSpace, which has no version in it, find the
    // export namespace of any version.
    for (const auto& [uri, prefix] : prefixes_)
      if (std::string_view(uri).starts_with(space)) return prefix;
    return std::string(fallback);
  }

 private:
  // Sorted by URI, and of() relies on that: the excerpt namespace also starts with kExportSpace,
  // but ".../export/1.2/" sorts before ".../export/1.2/excerpt/", so the export's own prefix is
  // found first. An unordered map could return the excerpt prefix instead.
  std::map<std::string, std::string> prefixes_;
};

struct Prefixes {
  std::string wp, content, excerpt, dc;
};

// The body keeps its white space while the other fields are trimmed. Approval needs exactly "1";
// any other value, or a missing element, leaves the comment unapproved.
SourceComment comment_of(const pugi::xml_node& c, const std::string& wp) {
  SourceComment comment;
  comment.id = trimmed_text(c.child((wp + "comment_id").c_str()));
  comment.author = trimmed_text(c.child((wp + "comment_author").c_str()));
  comment.email = trimmed_text(c.child((wp + "comment_author_email").c_str()));
  comment.address = trimmed_text(c.child((wp + "comment_author_IP").c_str()));
  comment.date = trimmed_text(c.child((wp + "comment_date").c_str()));
  comment.content = text_of(c.child((wp + "comment_content").c_str()));
  comment.approved = trimmed_text(c.child((wp + "comment_approved").c_str())) == "1";
  comment.type = trimmed_text(c.child((wp + "comment_type").c_str()));
  return comment;
}

SourceItem wxr_item(const pugi::xml_node& node, const Prefixes& p) {
  const std::string& wp = p.wp;
  SourceItem item;
  item.kind = trimmed_text(node.child((wp + "post_type").c_str()));
  item.status = trimmed_text(node.child((wp + "status").c_str()));
  // The post's number is its one stable name in the export; the guid may be an address.
  const std::string post_id = trimmed_text(node.child((wp + "post_id").c_str()));
  // With post_id 42 the guid becomes "post:42"; the file's own guid is used only when the number
  // is missing.
  item.guid = post_id.empty() ? trimmed_text(node.child("guid")) : "post:" + post_id;
  item.title = trimmed_text(node.child("title"));
  item.link = trimmed_text(node.child("link"));
  item.date = trimmed_text(node.child((wp + "post_date").c_str()));
  item.creator = trimmed_text(node.child((p.dc + "creator").c_str()));
  item.content = text_of(node.child((p.content + "encoded").c_str()));
  item.excerpt = text_of(node.child((p.excerpt + "encoded").c_str()));
  item.attachment_url = trimmed_text(node.child((wp + "attachment_url").c_str()));
  // One element name carries both kinds, told apart by its domain attribute; other domains are
  // dropped. A category is kept by its slug, the form SourceCategory also uses, with the visible
  // name as a fallback, whereas a tag is kept by name.
  for (const pugi::xml_node& c : node.children("category")) {
    const std::string domain = c.attribute("domain").value();
    const std::string slug = c.attribute("nicename").value();
    if (domain == "category") item.categories.push_back(slug.empty() ? trimmed_text(c) : slug);
    if (domain == "post_tag") item.tags.push_back(trimmed_text(c));
  }
  // The name outlives the loop: pugixml keeps only its pointer.
  const std::string comment_name = wp + "comment";
  for (const pugi::xml_node& c : node.children(comment_name.c_str()))
    item.comments.push_back(comment_of(c, wp));
  return item;
}

}  // namespace

Source read_wxr(const std::string& bytes, const std::string& origin) {
  const pugi::xml_document doc = parse(bytes, origin);
  const pugi::xml_node rss = doc.child("rss");
  const pugi::xml_node channel = rss.child("channel");
  // A child of a null node is null too, so this one test covers a missing <rss> as well as a
  // missing <channel>.
  if (!channel) throw std::runtime_error(origin + ": no <rss><channel>: not a WXR export file");
  const Names names(rss);
  const Prefixes p{names.of(kExportSpace, "wp:"), names.of(kContentSpace, "content:"),
                   names.of(kExcerptSpace, "excerpt:"), names.of(kDcSpace, "dc:")};
  const std::string& wp = p.wp;
  // A plain RSS feed has the same root and channel, so the version element is what tells an export
  // from a feed. Its prefix must be known first, which is why the names are resolved above.
  if (!channel.child((wp + "wxr_version").c_str()))
    throw std::runtime_error(origin + ": the channel has no " + wp +
                             "wxr_version: not a WXR export file");
  Source source;
  source.title = trimmed_text(channel.child("title"));
  source.id = trimmed_text(channel.child((wp + "base_site_url").c_str()));
  if (source.id.empty()) source.id = trimmed_text(channel.child("link"));
  const std::string category_name = wp + "category", author_name = wp + "author";
  for (const pugi::xml_node& c : channel.children(category_name.c_str()))
    source.categories.push_back({trimmed_text(c.child((wp + "category_nicename").c_str())),
                                 trimmed_text(c.child((wp + "cat_name").c_str())),
                                 trimmed_text(c.child((wp + "category_parent").c_str()))});
  for (const pugi::xml_node& a : channel.children(author_name.c_str()))
    source.authors.push_back({trimmed_text(a.child((wp + "author_login").c_str())),
                              trimmed_text(a.child((wp + "author_display_name").c_str())),
                              trimmed_text(a.child((wp + "author_email").c_str()))});
  for (const pugi::xml_node& node : channel.children("item"))
    source.items.push_back(wxr_item(node, p));
  return source;
}

namespace {

// Builds an item from a plain feed, which has no post type or status, so both are set to those of
// a published post. The full content:encoded body is preferred over the description, and
// dc:creator over author.
SourceItem rss_item(const pugi::xml_node& node, const std::string& content, const std::string& dc) {
  SourceItem item;
  item.kind = "post";
  item.status = "publish";
  item.title = trimmed_text(node.child("title"));
  item.link = trimmed_text(node.child("link"));
  item.guid = trimmed_text(node.child("guid"));
  // Feeds may leave out the guid, so the link stands in as the item's identity; with neither, the
  // guid stays empty.
  if (item.guid.empty()) item.guid = item.link;
  item.date = feed_date(trimmed_text(node.child("pubDate")));
  item.creator = trimmed_text(node.child((dc + "creator").c_str()));
  if (item.creator.empty()) item.creator = trimmed_text(node.child("author"));
  item.content = text_of(node.child((content + "encoded").c_str()));
  if (item.content.empty()) item.content = text_of(node.child("description"));
  // Feed categories are taken as tags, here and in atom_entry; item.categories stays empty for
  // both feed formats.
  for (const pugi::xml_node& c : node.children("category")) item.tags.push_back(trimmed_text(c));
  return item;
}

SourceItem atom_entry(const pugi::xml_node& node) {
  SourceItem item;
  item.kind = "post";
  item.status = "publish";
  item.title = trimmed_text(node.child("title"));
  for (const pugi::xml_node& l : node.children("link")) {
    const std::string rel = l.attribute("rel").value();
    // An entry may carry several links, such as "self" or "enclosure". A link without rel counts
    // as "alternate", and when several qualify the last one wins.
    if (rel.empty() || rel == "alternate") item.link = l.attribute("href").value();
  }
  item.guid = trimmed_text(node.child("id"));
  if (item.guid.empty()) item.guid = item.link;
  std::string date = trimmed_text(node.child("published"));
  // An entry without a published date falls back to the time of its last update.
  if (date.empty()) date = trimmed_text(node.child("updated"));
  item.date = feed_date(date);
  item.creator = trimmed_text(node.child("author").child("name"));
  item.content = text_of(node.child("content"));
  if (item.content.empty()) item.content = text_of(node.child("summary"));
  for (const pugi::xml_node& c : node.children("category"))
    item.tags.push_back(c.attribute("term").value());
  return item;
}

}  // namespace

Source read_feed(const std::string& bytes, const std::string& origin) {
  const pugi::xml_document doc = parse(bytes, origin);
  Source source;
  if (const pugi::xml_node channel = doc.child("rss").child("channel")) {
    const Names names(doc.child("rss"));
    const std::string content = names.of(kContentSpace, "content:");
    const std::string dc = names.of(kDcSpace, "dc:");
    source.title = trimmed_text(channel.child("title"));
    source.id = trimmed_text(channel.child("link"));
    for (const pugi::xml_node& node : channel.children("item"))
      source.items.push_back(rss_item(node, content, dc));
  } else if (const pugi::xml_node feed = doc.child("feed")) {
    source.title = trimmed_text(feed.child("title"));
    source.id = trimmed_text(feed.child("id"));
    for (const pugi::xml_node& node : feed.children("entry"))
      source.items.push_back(atom_entry(node));
  } else {
    throw std::runtime_error(origin + ": neither an RSS 2.0 <rss><channel> nor an Atom <feed>");
  }
  // The id is left non-empty whenever origin is: a feed that names no link or id is identified by
  // where it was read from.
  if (source.id.empty()) source.id = origin;
  return source;
}

namespace {

// Returns 1 to 12, ignoring case, or 0 for an unknown name, which feed_date takes as a failed
// parse.
int month_number(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (text::iequals(name, kMonths[i])) return static_cast<int>(i) + 1;
  return 0;
}

std::string date_text(int year, int month, int day, int hour, int minute, int second) {
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return out;
}

}  // namespace

// Tries the two formats in turn. Five fields are enough in each, so seconds may be missing and
// stay 0. A failed first attempt can leave a value in year, but the second overwrites it before
// success: "03 Jun 03 09:39 GMT" first puts 3 in year, then gives "2003-06-03 09:39:00".
std::string feed_date(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // RFC 3339: 2003-12-13T18:30:02Z
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                  &second) >= 5)
    return date_text(year, month, day, hour, minute, second);
  // RFC 822: Tue, 03 Jun 2003 09:39:21 GMT (the weekday optional)
  const size_t comma = text.find(',');
  const std::string rest = comma == std::string::npos ? text : text.substr(comma + 1);
  // Holds three letters and the terminator, matching %3s. A spelled-out "June" leaves its "e" for
  // the year's %d, so the parse fails and the result is "".
  char month_name[4] = {};
  if (std::sscanf(rest.c_str(), "%d %3s %d %d:%d:%d", &day, month_name, &year, &hour, &minute,
                  &second) >= 5 &&
      (month = month_number(month_name)) != 0)
    return date_text(year < 100 ? year + 2000 : year, month, day, hour, minute, second);
  return "";
}

}  // namespace orvo::app::import
