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

std::string meta_tag(const char* key, const char* name, const std::string& value) {
  return std::string("<meta ") + key + "=\"" + name + "\" content=\"" + text::escape_html(value) +
         "\">\n";
}

// One member of the JSON-LD object, a string value; json_string also makes
// "<" an escape, which keeps "</script" out of the script element.
std::string json_member(const char* name, const std::string& value) {
  return std::string(",\"") + name + "\":" + text::json_string(value);
}

std::string json_ld(const ReaderMeta& m) {
  std::string j = "{\"@context\":\"https://schema.org\",\"@type\":\"NewsArticle\"";
  j += json_member("headline", m.title);
  j += json_member("description", m.description);
  j += json_member("url", m.page_url);
  j += ",\"mainEntityOfPage\":" + text::json_string(m.page_url);
  if (m.published) j += json_member("datePublished", iso_date(*m.published));
  if (m.modified || m.published)
    j += json_member("dateModified", iso_date(*(m.modified ? m.modified : m.published)));
  if (!m.author.empty())
    j += ",\"author\":{\"@type\":\"Person\",\"name\":" + text::json_string(m.author) + "}";
  if (!m.picture_url.empty()) j += json_member("image", m.picture_url);
  if (!m.site_name.empty())
    j += ",\"publisher\":{\"@type\":\"Organization\",\"name\":" + text::json_string(m.site_name) +
         "}";
  return j + "}";
}

}  // namespace

std::string article_description(const std::string& short_title, const std::string& body) {
  const std::string_view subtitle = text::trim(short_title);
  if (!subtitle.empty()) return text::text_of_html(subtitle);
  // Page breaks are the engine's, not the writer's words.
  const std::string text = text::text_of_html(text::replace_all(body, "[qx:page]", " "));
  return utf8::prefix(text, kDescriptionLength);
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
  const std::string url = text::escape_html(m.page_url);
  std::string h = "<link rel=\"canonical\" href=\"" + url + "\">\n";
  h += meta_tag("name", "description", m.description);
  h += meta_tag("property", "og:type", "article");
  h += meta_tag("property", "og:title", m.title);
  h += meta_tag("property", "og:description", m.description);
  h += meta_tag("property", "og:url", m.page_url);
  if (!m.site_name.empty()) h += meta_tag("property", "og:site_name", m.site_name);
  if (!m.picture_url.empty()) h += meta_tag("property", "og:image", m.picture_url);
  if (m.published) h += meta_tag("property", "article:published_time", iso_date(*m.published));
  if (m.modified) h += meta_tag("property", "article:modified_time", iso_date(*m.modified));
  if (!m.author.empty()) h += meta_tag("property", "article:author", m.author);
  h += meta_tag("name", "twitter:card", m.picture_url.empty() ? "summary" : "summary_large_image");
  h += meta_tag("name", "twitter:title", m.title);
  h += meta_tag("name", "twitter:description", m.description);
  if (!m.picture_url.empty()) h += meta_tag("name", "twitter:image", m.picture_url);
  h += "<script type=\"application/ld+json\">" + json_ld(m) + "</script>";
  return h;
}

std::string feed_links(const std::string& root_url, const std::string& site_name,
                       const std::string& category_folder_url, const std::string& category_name) {
  const auto link = [](const std::string& title, const std::string& href) {
    return "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"" +
           text::escape_html(title) + "\" href=\"" + text::escape_html(href) + "\">";
  };
  std::string links = link(site_name.empty() ? "RSS" : site_name, root_url + "rss.xml");
  if (!category_folder_url.empty())
    links += "\n" + link(category_name.empty() ? "RSS" : category_name,
                         root_url + category_folder_url + "rss.xml");
  return links;
}

std::string fill_reader_tags(const std::string& text, const std::string& plain_title,
                             const std::string& head, const std::string& feeds) {
  // One pass over the text: a tag's markup is never searched again, so a
  // title that reads "[qx:headmeta]" stays a title.
  const std::pair<std::string_view, const std::string*> tags[] = {
      {"[qx:plaintitle]", &plain_title}, {"[qx:headmeta]", &head}, {"[qx:feedlinks]", &feeds}};
  const std::string lowered = text::to_lower(text);
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t at = std::string::npos;
    const std::pair<std::string_view, const std::string*>* found = nullptr;
    for (const auto& tag : tags) {
      const size_t p = lowered.find(tag.first, pos);
      if (p < at) at = p, found = &tag;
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
  if (text::to_lower(text).find("[qx:feedlinks]") == std::string::npos) return text;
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
