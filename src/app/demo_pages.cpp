#include "app/demo_pages.h"

#include "front/context.h"
#include "front/request_paths.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "pages/article_pages.h"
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

void write_article(front::Context& ctx, const store::Cursor& row) {
  const std::vector<std::string> chain = site::split_chain(row.field("CategoryID").text());
  const site::CategoryFolder folder = site::category_folder(ctx.db(), chain);
  front::make_category_folders(ctx, chain);
  ctx.article = pages::article_of_row(row);
  ctx.article.chain = chain;
  ctx.article.folder_path = folder.path;
  const std::string templet =
      store::categories::news_template(ctx.db(), chain.back()).field("NewsTemplet").text();
  pages::repagination(ctx, {ctx.article.body, folder.ext, folder.path, ctx.article.file_name,
                            ctx.article.date_path, templet, chain, false, ctx.article.news_id});
  pages::recreatereview(ctx, 1, folder.path, folder.ext, ctx.article.date_path,
                        ctx.article.file_name, ctx.article.title, row.field("NewsID").text());
}

}  // namespace

namespace {

constexpr const char* kSiteStylesheet =
    R"css(body { font: 15px/1.5 Georgia, serif; max-width: 46em; margin: 2em auto; padding: 0 1em; color: #222; }
a { color: #0b5394; }
h1, h2, h3 { font-family: Arial, Helvetica, sans-serif; }
small { color: #777; }
)css";

}  // namespace

std::string write_demo_pages(const InstancePaths& paths) {
  store::Database db = store::Database::open(paths.db);
  const std::string domain = store::settings::your_domain(db).field("YourDomain").text();
  // A request as a regeneration of index pages and sub-pages ("2" and "3") makes it.
  host::FieldRequest request({{"reType", "23"}}, {},
                             {{"SERVER_NAME", domain}, {"PATH_INFO", "/admin/news/NewsSave.asp"}});
  host::LocalServer server(paths.page_folder, paths.site_root);
  host::MemoryResponse response;
  host::MemorySession session;
  store::FileEventLog log(paths.events, false);
  SystemClock clock;
  front::Context ctx({&server, &session, &request, &response, &log, &clock});
  ctx.database = std::move(db);
  ctx.language = "en";

  ctx.files().write_text_file(paths.site_root / "site.css", kSiteStylesheet);
  for (store::Cursor row = store::seed::articles(ctx.db()); !row.eof(); row.next())
    write_article(ctx, row);

  for (store::Cursor c = store::seed::categories(ctx.db()); !c.eof(); c.next()) {
    const std::string chain =
        site::category_chain(c.field("CategoryParent").text(), c.field("CategoryID").text());
    pages::reupcategoryindex(
        ctx, {chain, site::category_folder(ctx.db(), site::split_chain(chain)).path,
              c.field("CategoryPath").text(), c.field("FileExt").text(),
              c.field("CategoryIndexTemplet").text(), c.field("CategorySubPageTemplet").text()});
  }
  try {
    for (store::Cursor t = store::seed::topic_ids(ctx.db()); !t.eof(); t.next())
      topics::createspecialty(ctx, t.field(0).text());
    pages::reupindex(ctx);
    pages::write_sitemap(ctx);
  } catch (const EndOfRequest&) {
    // A topic or the folder of the site index is missing: the message box says so.
  }
  return response.body();
}

}  // namespace orvo::app
