#include "news/writer_html.h"

#include "base/text.h"
#include "front/permission.h"
#include "news/html_allow.h"
#include "news/html_clean.h"

namespace orvo::news {

bool holds_unfiltered(std::string_view user_class, std::string_view permissions) {
  return front::holds_permission(user_class, permissions, kUnfilteredKey);
}

std::vector<std::string> iframe_hosts(store::Database& db) {
  store::Cursor config = db.query("SELECT IframeHosts FROM Config LIMIT 1");
  if (config.eof()) return {};
  return frame_hosts_of(config.field("IframeHosts").text());
}

namespace {

// The short fields were trimmed as submitted; what is left of them is too.
void clean_short(std::string& field, const std::vector<std::string>& hosts) {
  field = std::string(text::trim(clean_html(field, hosts)));
}

}  // namespace

void clean_writer_html(front::Context& ctx, front::Context::NewsForm& f) {
  if (holds_unfiltered(ctx.user_class, ctx.permissions)) return;
  const std::vector<std::string> hosts = iframe_hosts(ctx.db());
  f.content = clean_html(f.content, hosts);
  for (std::string* field :
       {&f.title, &f.short_title, &f.source, &f.author, &f.editor, &f.keywords})
    clean_short(*field, hosts);
  if (f.pic_depict) clean_short(*f.pic_depict, hosts);
}

void clean_article_html(front::Context::Article& a, const std::vector<std::string>& hosts) {
  a.body = clean_html(a.body, hosts);
  for (std::string* field :
       {&a.title, &a.short_title, &a.source, &a.author, &a.editor, &a.keywords})
    clean_short(*field, hosts);
}

}  // namespace orvo::news
