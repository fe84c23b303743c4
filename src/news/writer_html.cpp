#include "news/writer_html.h"

#include <algorithm>

#include "base/text.h"
#include "front/permission.h"
#include "news/html_allow.h"
#include "news/html_clean.h"
#include "news/news_form.h"
#include "store/settings.h"

namespace orvo::news {

bool holds_unfiltered(std::string_view user_class, std::string_view permissions) {
  return front::holds_permission(user_class, permissions, kUnfilteredKey);
}

std::vector<std::string> iframe_hosts(store::Database& db) {
  store::Cursor config = store::settings::iframe_hosts(db);
  if (config.eof()) return {};
  return frame_hosts_of(config.field("IframeHosts").text());
}

namespace {

// The short fields were trimmed as submitted; what is left of them is too.
void clean_short(std::string& field, const std::vector<std::string>& hosts) {
  field = std::string(text::trim(clean_html(field, hosts)));
}

// Colours land in a quoted attribute of the lists (<font color='...'>): a
// name or a "#" number, nothing that could end the quote.
void clean_colour(std::string& colour) {
  const bool plain = std::all_of(colour.begin(), colour.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
  });
  if (!plain) colour.clear();
}

// The outside address and the picture land in the templates' href and src
// attributes, quoted or not: an address that runs nothing, with what could
// end an attribute percent-encoded as a browser would send it.
void clean_address(std::string& address) {
  if (!allowed_url(address)) {
    address.clear();
    return;
  }
  std::string out;
  for (char c : address) {
    if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' ||
        static_cast<unsigned char>(c) <= 0x20) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      out += c;
    }
  }
  address = out;
}

}  // namespace

void clean_writer_html(front::Context& ctx, NewsForm& f) {
  if (holds_unfiltered(ctx.user_class, ctx.permissions)) return;
  const std::vector<std::string> hosts = iframe_hosts(ctx.db());
  f.content = clean_html(f.content, hosts);
  for (std::string* field :
       {&f.title, &f.short_title, &f.source, &f.author, &f.editor, &f.keywords})
    clean_short(*field, hosts);
  if (f.pic_depict) clean_short(*f.pic_depict, hosts);
  clean_colour(f.title_color);
  clean_colour(f.short_title_color);
  clean_address(f.obj_url);
  if (f.pic_path) {
    clean_address(*f.pic_path);
    if (f.pic_path->empty()) f.pic_path.reset();  // as an empty field is stored
  }
}

void clean_article_html(pages::Article& a, const std::vector<std::string>& hosts) {
  a.body = clean_html(a.body, hosts);
  for (std::string* field :
       {&a.title, &a.short_title, &a.source, &a.author, &a.editor, &a.keywords})
    clean_short(*field, hosts);
}

}  // namespace orvo::news
