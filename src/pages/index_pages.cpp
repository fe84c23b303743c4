#include "pages/index_pages.h"

#include "base/text.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/request_paths.h"
#include "pages/article_extras.h"
#include "pages/article_pages.h"
#include "pages/category_pages.h"
#include "pages/feeds.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/categories.h"
#include "store/settings.h"
#include "template/expand.h"

namespace orvo::pages {

namespace {

struct SiteIndex {
  std::string path, templ;
  bool at_up = false;
};

// The IndexManage row; ends the request with the failure box when the
// page's folder does not exist.
SiteIndex site_index(front::Context& ctx) {
  store::Cursor row = store::settings::site_index(ctx.db());
  SiteIndex index{front::site_index_file(ctx, row.field("IndexPath").text()),
                  row.field("IndexTemplet").text(), row.field("AtUp").truth()};
  const size_t slash = index.path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : index.path.substr(0, slash + 1);
  if (folder.empty() || !ctx.files().folder_exists(folder)) {
    front::succeed(ctx, "true", front::lang(ctx, "NewsSave_Ref_REUpIndex"), 1, "", "");
    front::end_request();
  }
  return index;
}

}  // namespace

void upparentcategory(front::Context& ctx) {
  front::guarded(ctx, "upparentcategory", [&] {
    std::string list = ctx.news.parent_category;
    const std::vector<std::string> chain = site::split_chain(ctx.request().value("CategoryID"));
    if (ctx.request().value("result") == "upparent" && chain.size() >= 2)
      list = chain[chain.size() - 2];
    if (list.empty()) return;
    for (const std::string& id : text::split(list, ',')) {
      store::Cursor row = store::categories::index_settings(ctx.db(), id);
      const std::string own_chain = site::category_chain(row.field("CategoryParent").text(), id);
      const std::string folder = site::category_folder(ctx.db(), site::split_chain(own_chain)).path;
      const std::string bar = crnavigation(ctx, own_chain);
      std::string templ = row.field("CategoryIndexTemplet").text();
      std::string page = tmpl::crtemplet(ctx, templ, {0, "", "", "", own_chain});
      page = text::replace_all(page, "[qx:navigation]", bar);
      // One file per index page: "Index.", as the category's own writer names it;
      // links that say "index." reach it because the site matches names without regard to case.
      ctx.files().write_text_file(
          front::site_root_folder(ctx) / folder /
              ("Index." + site::checked(row.field("FileExt").text(), "FileExt")),
          site::trailer_line(ctx.clock().now(), ctx.request().server_variable("SERVER_NAME")) +
              "\r\n" + page);
      write_category_feed(ctx, own_chain);
    }
    write_sitemap(ctx);
  });
}

void upindex(front::Context& ctx) {
  front::guarded(ctx, "upindex", [&] {
    const SiteIndex index = site_index(ctx);
    if (!index.at_up) return;
    crcategoryindex(ctx, {index.templ, index.path, "", "", "", -1});
    write_site_feed(ctx);
    write_sitemap(ctx);
  });
}

void reupindex(front::Context& ctx) {
  front::guarded(ctx, "reupindex", [&] {
    const SiteIndex index = site_index(ctx);
    recrcategoryindex(ctx, {index.templ, index.path, "", "", "", -1}, "", std::nullopt);
    // The run that writes this page writes the sitemap at its end.
    write_site_feed(ctx);
  });
}

}  // namespace orvo::pages
