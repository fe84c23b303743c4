/*
 * Turns a database that already holds the demo rows into files below the site root. One desk is
 * set up and handed to the generators, and the text gathered in its output is the return value.
 * The style sheet, favicon and pictures come first, then the articles with their review pages,
 * then the category pages, and last the topics, site index and sitemap.
 */
#include "app/demo_pages.h"

#include "app/demo_pictures.h"
#include "app/demo_site.h"
#include "app/demo_style.h"
#include "pages/article_pages.h"
#include "pages/category_folders.h"
#include "pages/category_pages.h"
#include "pages/feeds.h"
#include "pages/index_pages.h"
#include "pages/review_pages.h"
#include "site/site_paths.h"
#include "store/categories.h"
#include "store/seed.h"
#include "store/settings.h"
#include "topics/topic_pages.h"

namespace orvo::app {

namespace {

void write_article(publish::Desk& desk, const store::Cursor& row) {
  // An article's CategoryID column holds the whole chain, such as "2,3", not a single id.
  const std::vector<std::string> chain = site::split_chain(row.field("CategoryID").text());
  const site::CategoryFolder folder = site::category_folder(desk.db(), chain);
  pages::make_category_folders(desk, chain);
  pages::Article a = pages::article_of_row(row);
  a.chain = chain;
  a.folder_path = folder.path;
  // The template is that of the innermost category: for the chain "2,3" it is category 3's.
  a.templet = store::categories::news_template(desk.db(), chain.back()).field("NewsTemplet").text();
  // Written whatever the row's version: nothing else writes while the demo is made.
  a.row_version.clear();
  pages::repagination(desk, {a, folder.ext, false});
  // The review page takes its folder, date path and file name from the same values as the
  // article's pages, so the two agree.
  pages::recreatereview(desk, 1, folder.path, folder.ext, a.date_path, a.file_name, a.title,
                        row.field("NewsID").text());
}

}  // namespace

std::string write_demo_pages(const InstancePaths& paths) {
  store::Lease db = store::Database::open(paths.db);
  const std::string domain = store::settings::your_domain(*db).field("YourDomain").text();
  store::FileEventLog log(paths.events, false);
  SystemClock clock;
  publish::GatheredOutput output;
  publish::DeskSetup setup;
  setup.site = {domain, site::site_root_url(domain, "/admin/news/NewsSave.asp"), paths.site_root};
  setup.language_file = paths.site_root / "admin" / "language" / "en";
  // The setup holds bare pointers to the clock and the log. Both are declared before the desk and
  // so outlive it, as locals are destroyed in reverse order.
  setup.clock = &clock;
  setup.services.event_log = &log;
  publish::Desk desk(std::move(setup), &db, output);

  desk.files().write_text_file(paths.site_root / "site.css", std::string(demo_stylesheet()));
  desk.files().save_bytes(paths.site_root / "favicon.ico", demo_favicon());
  desk.files().create_folder(paths.site_root / "demo-pictures");
  for (const DemoPicture& picture : demo_picture_files())
    desk.files().write_text_file(paths.site_root / picture.path, picture.text);
  for (store::Cursor row = store::seed::articles(desk.db()); !row.eof(); row.next())
    write_article(desk, row);

  for (store::Cursor c = store::seed::categories(desk.db()); !c.eof(); c.next()) {
    // Built from parent and own id into the form the articles' CategoryID has, e.g. "2,3" for
    // category 3 below 2.
    const std::string chain =
        site::category_chain(c.field("CategoryParent").text(), c.field("CategoryID").text());
    // The index pages and sub-pages, as a regeneration of types "2" and "3" writes them.
    pages::reupcategoryindex(
        desk,
        {chain, site::category_folder(desk.db(), site::split_chain(chain)).path,
         c.field("CategoryPath").text(), c.field("FileExt").text(),
         c.field("CategoryIndexTemplet").text(), c.field("CategorySubPageTemplet").text()},
        "23");
  }
  // The first EndOfRequest ends this whole block: a topic that throws it also skips the later
  // topics, the site index and the sitemap. The article and category loops above stand outside the
  // try, so one thrown there goes to the caller.
  try {
    for (store::Cursor t = store::seed::topic_ids(desk.db()); !t.eof(); t.next())
      topics::createspecialty(desk, t.field(0).text());
    pages::reupindex(desk);
    pages::write_sitemap(desk);
  } catch (const EndOfRequest&) {
    // A topic or the folder of the site index is missing: the output says so.
  }
  return output.text();
}

}  // namespace orvo::app
