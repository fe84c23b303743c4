#include "pages/category_pages.h"

#include "base/text.h"
#include "front/error_handler.h"
#include "front/request_paths.h"
#include "pages/article_extras.h"
#include "pages/article_pages.h"
#include "pages/feeds.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "template/expand.h"

namespace orvo::pages {

namespace {

void write_category_page(front::Context& ctx, const std::filesystem::path& file,
                         const std::string& text) {
  ctx.files().write_text_file(
      file, site::trailer_line(ctx.clock().now(), ctx.request().server_variable("SERVER_NAME")) +
                "\r\n" + text);
}

std::string expand(front::Context& ctx, std::string templ, long page, const std::string& next,
                   const std::string& ascend, const std::string& override_chain,
                   const std::string& current) {
  return tmpl::crtemplet(ctx, templ, {page, next, ascend, override_chain, current});
}

}  // namespace

std::filesystem::path category_page_file(front::Context& ctx, const CategoryPage& p, long n) {
  if (n < 0) return p.folder;
  // Every category page is named here; its stem and extension are stored names.
  const std::string& stem = site::checked(p.stem, "CategoryPath");
  const std::string& ext = site::checked(p.ext, "FileExt");
  const auto folder = front::site_root_folder(ctx) / text::replace_all(p.folder, "\\", "/");
  return folder / (n == 0 ? stem + "." + ext : stem + "_" + std::to_string(n) + "." + ext);
}

std::string sub_page_address(const std::string& root_url, const CategoryPage& p, long n) {
  return root_url + text::replace_all(p.folder, "\\", "/") + p.category_path + "_" +
         std::to_string(n) + "." + p.ext;
}

void crcategoryindex(front::Context& ctx, const CategoryPage& p) {
  front::guarded(ctx, "crcategoryindex", [&] {
    const std::string root_url = front::allpath(ctx);
    std::string next, ascend;
    if (p.page == 1) {
      next = ascend = sub_page_address(root_url, p, 1);
    } else if (p.page > 1) {
      next = sub_page_address(root_url, p, p.page - 1);
      ascend = sub_page_address(root_url, p, p.page);
    }
    const std::string text =
        expand(ctx, p.templ, p.page, next, ascend, "", ctx.request().value("CategoryID"));
    write_category_page(ctx, category_page_file(ctx, p, p.page), text);
    // The index page of a category carries its feed, and the sitemap lists it.
    if (p.page == 0) {
      write_category_feed(ctx, ctx.request().value("CategoryID"));
      write_sitemap(ctx);
    }
    upascendpage(ctx, p);
  });
}

void upascendpage(front::Context& ctx, const CategoryPage& p) {
  front::guarded(ctx, "upascendpage", [&] {
    const long m = p.page - 1;
    if (m < 1) return;
    const std::string root_url = front::allpath(ctx);
    const std::string next = sub_page_address(root_url, p, m > 1 ? m - 1 : 1);
    const std::string ascend = sub_page_address(root_url, p, m + 1);
    const std::string text =
        expand(ctx, p.templ, m, next, ascend, "", ctx.request().value("CategoryID"));
    write_category_page(ctx, category_page_file(ctx, p, m), text);
  });
}

FilledTemplets filled_templets(front::Context& ctx, std::optional<long> last) {
  const front::Context::NewsForm& f = ctx.news;
  const std::string number = last ? std::to_string(*last) : "";
  const std::string more = f.category_path + "_" + number + "." + front::fileext(ctx);
  const std::string bar = crnavigation(ctx, ctx.request().value("CategoryID"));
  return {text::replace_all(text::replace_all(f.index_templet, "[qx:more]", more),
                            "[qx:navigation]", bar),
          text::replace_all(f.sub_templet, "[qx:navigation]", bar)};
}

void upcategoryindex(front::Context& ctx) {
  front::guarded(ctx, "upcategoryindex", [&] {
    const front::Context::NewsForm& f = ctx.news;
    const FilledTemplets t = filled_templets(ctx, f.highest_page);
    const std::string ext = front::fileext(ctx);
    crcategoryindex(ctx, {t.index, f.folder_path, f.category_path, ext, "Index", 0});
    crcategoryindex(ctx, {t.sub, f.folder_path, f.category_path, ext, f.category_path, f.page_no});
  });
}

void recrcategoryindex(front::Context& ctx, const CategoryPage& p, const std::string& chain,
                       std::optional<long> last) {
  front::guarded(ctx, "recrcategoryindex", [&] {
    const std::string root_url = front::allpath(ctx);
    std::string next, ascend;
    if (p.page >= 1) {
      next = sub_page_address(root_url, p, p.page > 1 ? p.page - 1 : 1);
      ascend = sub_page_address(root_url, p, p.page + 1);
    }
    if (last && p.page + 1 > *last) ascend = sub_page_address(root_url, p, *last);
    std::string text = expand(ctx, p.templ, p.page, next, ascend, chain, "");
    const std::string last_text = last ? std::to_string(*last) : "";
    text = text::replace_all(text, "[qx:more]", p.category_path + "_" + last_text + "." + p.ext);
    text = text::replace_all(text, "[qx:navigation]", crnavigation(ctx, chain));
    write_category_page(ctx, category_page_file(ctx, p, p.page), text);
    // A regeneration run writes the sitemap once, after its last category.
    if (p.page == 0) write_category_feed(ctx, chain);
  });
}

void reupcategoryindex(front::Context& ctx, const CategoryTurn& t) {
  front::guarded(ctx, "reupcategoryindex", [&] {
    // max(PageNo), read from the end of the chain's stretch of the index.
    store::Cursor top = store::articles::last_page(ctx.db(), t.chain);
    const long last =
        top.eof() || top.field(0).is_null() ? 1 : static_cast<long>(top.field(0).integer());
    const std::string types = ctx.request().value("reType");
    if (types.find('2') != std::string::npos)
      recrcategoryindex(ctx, {t.index_templet, t.folder_path, t.category_path, t.ext, "Index", 0},
                        t.chain, last);
    if (types.find('3') != std::string::npos)
      for (long n = 1; n <= last; ++n)
        recrcategoryindex(
            ctx, {t.sub_templet, t.folder_path, t.category_path, t.ext, t.category_path, n},
            t.chain, last);
  });
}

}  // namespace orvo::pages
