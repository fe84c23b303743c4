#include "pages/reader_meta.h"

#include <utility>

#include "base/escape.h"
#include "base/html_text.h"
#include "base/json_text.h"
#include "base/text.h"
#include "base/utf8.h"
#include "site/site_paths.h"
#include "store/settings.h"
#include "template/normalise.h"

namespace orvo::pages {

namespace {

// `value` is escaped already: the head names the title and the description
// three times each, escaped once.
std::string meta_tag(const char* key, const char* name, const std::string& value) {
  return std::string("<meta ") + key + "=\"" + name + "\" content=\"" + value + "\">\n";
}

// One member of the JSON-LD object, a string value; json_string also makes
// "<" an escape, which keeps "</script" out of the script element.
std::string json_member(const char* name, const std::string& value) {
  return std::string(",\"") + name + "\":" + text::json_string(value);
}

// The dates as the head writes them; "" for none. Each costs a look at the
// zone's rules, so each is made once.
struct HeadDates {
  std::string published, modified;
  explicit HeadDates(const ReaderMeta& m)
      : published(m.published ? iso_date(*m.published) : ""),
        modified(m.modified ? iso_date(*m.modified) : "") {}
};

std::string json_ld(const ReaderMeta& m, const HeadDates& dates) {
  std::string j = "{\"@context\":\"https://schema.org\",\"@type\":\"NewsArticle\"";
  j += json_member("headline", m.title);
  j += json_member("description", m.description);
  const std::string url = text::json_string(m.page_url);
  j += ",\"url\":" + url + ",\"mainEntityOfPage\":" + url;
  if (!dates.published.empty()) j += json_member("datePublished", dates.published);
  const std::string& modified = dates.modified.empty() ? dates.published : dates.modified;
  if (!modified.empty()) j += json_member("dateModified", modified);
  if (!m.author.empty())
    j += ",\"author\":{\"@type\":\"Person\",\"name\":" + text::json_string(m.author) + "}";
  if (!m.picture_url.empty()) j += json_member("image", m.picture_url);
  if (!m.site_name.empty())
    j += ",\"publisher\":{\"@type\":\"Organization\",\"name\":" + text::json_string(m.site_name) +
         "}";
  return j + "}";
}

// The first `n` bytes of `html`, shortened so that no tag, entity, tag of
// the engine or character is cut: a cut tag would show its attributes as words.
std::string_view cut_whole(std::string_view html, size_t n) {
  std::string_view head = html.substr(0, n);
  while (!head.empty() && (static_cast<unsigned char>(html[head.size()]) & 0xC0) == 0x80)
    head.remove_suffix(1);
  for (const auto& [open, close] : {std::pair{'<', '>'}, {'&', ';'}, {'[', ']'}}) {
    const size_t at = head.rfind(open);
    if (at != std::string_view::npos && head.find(close, at) == std::string_view::npos)
      head = head.substr(0, at);
  }
  return head;
}

}  // namespace

std::string article_description(const std::string& short_title, const std::string& body) {
  const std::string_view subtitle = text::trim(short_title);
  if (!subtitle.empty()) return text::text_of_html(subtitle);
  // The start of the body is enough: reading a long body whole for 160
  // characters, once per page, was most of a page's cost. The window grows
  // until it gives enough text (markup and entities take room of their own).
  for (size_t window = 1024;; window *= 4) {
    const bool whole = window >= body.size();
    const std::string_view head = whole ? std::string_view(body) : cut_whole(body, window);
    // Page breaks are the engine's, not the writer's words.
    const std::string text = text::text_of_html(text::replace_all(head, "[qx:page]", " "));
    if (whole || utf8::length(text) > kDescriptionLength)
      return utf8::prefix(text, kDescriptionLength);
  }
}

std::string picture_address(const std::string& root_url, const std::string& pic_path) {
  const std::string_view path = text::trim(pic_path);
  if (path.empty()) return "";
  const std::string lowered = text::to_lower(path);
  if (lowered.starts_with("http://") || lowered.starts_with("https://")) return std::string(path);
  // Another scheme (javascript:, data:) is no picture to show.
  if (text::link_address(path) == "#") return "";
  if (path.starts_with("//")) return "";
  const std::string_view below = path.starts_with('/') ? path.substr(1) : path;
  return root_url + std::string(below);
}

std::string head_meta(const ReaderMeta& m) {
  const HeadDates dates(m);
  const std::string url = text::escape_html(m.page_url);
  const std::string title = text::escape_html(m.title);
  const std::string description = text::escape_html(m.description);
  const std::string picture = text::escape_html(m.picture_url);
  std::string h;
  h.reserve(2048);
  h += "<link rel=\"canonical\" href=\"" + url + "\">\n";
  h += meta_tag("name", "description", description);
  h += meta_tag("property", "og:type", "article");
  h += meta_tag("property", "og:title", title);
  h += meta_tag("property", "og:description", description);
  h += meta_tag("property", "og:url", url);
  if (!m.site_name.empty())
    h += meta_tag("property", "og:site_name", text::escape_html(m.site_name));
  if (!picture.empty()) h += meta_tag("property", "og:image", picture);
  if (!dates.published.empty())
    h += meta_tag("property", "article:published_time", dates.published);
  if (!dates.modified.empty()) h += meta_tag("property", "article:modified_time", dates.modified);
  if (!m.author.empty()) h += meta_tag("property", "article:author", text::escape_html(m.author));
  h += meta_tag("name", "twitter:card", picture.empty() ? "summary" : "summary_large_image");
  h += meta_tag("name", "twitter:title", title);
  h += meta_tag("name", "twitter:description", description);
  if (!picture.empty()) h += meta_tag("name", "twitter:image", picture);
  h += "<script type=\"application/ld+json\">" + json_ld(m, dates) + "</script>";
  return h;
}

std::string feed_links(const std::string& root_url, const std::string& site_name,
                       const std::string& category_folder_url, const std::string& category_name) {
  const auto link = [](const std::string& title, const std::string& href) {
    return "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"" +
           text::escape_html(title) + "\" href=\"" + text::escape_html(href) + "\">";
  };
  std::string links = link(site_name.empty() ? "RSS" : site_name, root_url + "rss.xml");
  if (!category_folder_url.empty()) {
    links += '\n';
    links += link(category_name.empty() ? "RSS" : category_name,
                  root_url + category_folder_url + "rss.xml");
  }
  return links;
}

std::string fill_reader_tags(const std::string& text, const std::string& plain_title,
                             const std::string& head, const std::string& feeds) {
  // One pass over the text: a tag's markup is never searched again, so a
  // title that reads "[qx:headmeta]" stays a title.
  const std::pair<std::string_view, const std::string*> tags[] = {
      {"[qx:plaintitle]", &plain_title}, {"[qx:headmeta]", &head}, {"[qx:feedlinks]", &feeds}};
  std::string out;
  size_t pos = 0;
  for (;;) {
    // Each tag starts with "[qx:": the text is read once for that, and only
    // its places are compared with the three names.
    size_t at = std::string::npos;
    const std::pair<std::string_view, const std::string*>* found = nullptr;
    for (size_t p = text::ifind(text, "[qx:", pos); p != std::string::npos && !found;
         p = text::ifind(text, "[qx:", p + 1)) {
      for (const auto& tag : tags)
        if (text::iequals(std::string_view(text).substr(p, tag.first.size()), tag.first)) {
          at = p, found = &tag;
          break;
        }
    }
    if (!found) break;
    out.append(text, pos, at - pos);
    out += *found->second;
    pos = at + found->first.size();
  }
  out.append(text, pos);
  return out;
}

std::string fill_feed_links(publish::Desk& desk, const std::string& text,
                            const std::string& chain) {
  if (text::ifind(text, "[qx:feedlinks]") == std::string::npos) return text;
  const std::string domain = store::settings::your_domain(desk.db()).field("YourDomain").text();
  std::string folder, name;
  if (!chain.empty()) {
    const site::CategoryFolder c = site::category_folder(desk.db(), site::split_chain(chain));
    folder = c.url;
    name = c.name;
  }
  return tmpl::repchar(text, "[qx:feedlinks]", feed_links(desk.root_url(), domain, folder, name));
}

}  // namespace orvo::pages
