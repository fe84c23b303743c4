#include "pages/index_pages.h"

#include "base/text.h"
#include "pages/article_extras.h"
#include "pages/article_pages.h"
#include "pages/category_pages.h"
#include "pages/feeds.h"
#include "pages/reader_meta.h"
#include "publish/dep_record.h"
#include "publish/failures.h"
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
SiteIndex site_index(publish::Desk& desk) {
  store::Cursor row = store::settings::site_index(desk.db());
  SiteIndex index{site_index_file(desk, row.field("IndexPath").text()),
                  row.field("IndexTemplet").text(), row.field("AtUp").truth()};
  const size_t slash = index.path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : index.path.substr(0, slash + 1);
  if (folder.empty() || !desk.files().folder_exists(folder))
    desk.out().refuse(desk.text("NewsSave_Ref_REUpIndex"));
  return index;
}

}  // namespace

std::string site_index_file(const publish::Desk& desk, std::string_view stored) {
  const std::filesystem::path path{std::string(text::trim(stored))};
  // Relative is how a copied or moved instance keeps writing into its own folder.
  if (path.empty() || path.is_absolute()) return path.string();
  return (desk.site_root() / path).string();
}

void upparentcategory(publish::Desk& desk, const std::string& list) {
  publish::guarded(desk, "upparentcategory", [&] {
    if (list.empty()) return;
    for (const std::string& id : text::split(list, ',')) {
      store::Cursor row = store::categories::index_settings(desk.db(), id);
      const std::string own_chain = site::category_chain(row.field("CategoryParent").text(), id);
      const std::string folder =
          site::category_folder(desk.db(), site::split_chain(own_chain)).path;
      publish::DepRecord record(desk, publish::PageKey::category(own_chain, 0));
      const publish::PageCheck check(desk);
      const std::string bar = crnavigation(desk, own_chain);
      std::string templ = row.field("CategoryIndexTemplet").text();
      std::string page = tmpl::crtemplet(desk, templ, {0, "", "", "", own_chain});
      page = fill_feed_links(desk, text::replace_all(page, "[qx:navigation]", bar), own_chain);
      if (!check.built()) continue;
      // One file per index page: "Index.", as the category's own writer names it;
      // links that say "index." reach it because the site matches names without regard to case.
      desk.files().write_text_file(
          desk.site_root() / folder /
              ("Index." + site::checked(row.field("FileExt").text(), "FileExt")),
          site::trailer_line(desk.clock().now(), desk.server_name()) + "\r\n" + page);
      record.save();
      write_category_feed(desk, own_chain);
    }
    write_sitemap(desk);
  });
}

void upindex(publish::Desk& desk) {
  publish::guarded(desk, "upindex", [&] {
    const SiteIndex index = site_index(desk);
    if (!index.at_up) return;
    // The site index lists no category of its own.
    crcategoryindex(desk, {index.templ, index.path, "", "", "", -1}, "");
    write_site_feed(desk);
    write_sitemap(desk);
  });
}

void reupindex(publish::Desk& desk) {
  publish::guarded(desk, "reupindex", [&] {
    const SiteIndex index = site_index(desk);
    recrcategoryindex(desk, {index.templ, index.path, "", "", "", -1}, "", std::nullopt);
    // The run that writes this page writes the sitemap at its end.
    write_site_feed(desk);
  });
}

}  // namespace orvo::pages
