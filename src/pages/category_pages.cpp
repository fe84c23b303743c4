/*
 * Expands category templates into an index page and numbered sub-pages, each sub-page linked to
 * its neighbours by number. `upcategoryindex` runs `crcategoryindex` for the index and one
 * sub-page, which in turn has `upascendpage` redo the sub-page before; `reupcategoryindex` looks
 * up the last number once and runs `recrcategoryindex` over the pages asked for. Each writer sets
 * up its DepRecord and PageCheck before expanding, and writes the file and saves the record only
 * if the check reports the page built.
 */
#include "pages/category_pages.h"

#include "base/text.h"
#include "pages/article_extras.h"
#include "pages/article_pages.h"
#include "pages/feeds.h"
#include "pages/reader_meta.h"
#include "publish/dep_record.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "template/expand.h"

namespace orvo::pages {

namespace {

void write_category_page(publish::Desk& desk, const std::filesystem::path& file,
                         const std::string& text) {
  desk.files().write_text_file(
      file, site::trailer_line(desk.clock().now(), desk.server_name()) + "\r\n" + text);
}

std::string expand(publish::Desk& desk, std::string templ, long page, const std::string& next,
                   const std::string& ascend, const std::string& override_chain,
                   const std::string& current) {
  const std::string text =
      tmpl::crtemplet(desk, templ, {page, next, ascend, override_chain, current});
  // Callers fill at most one of the two chains: `crcategoryindex` and `upascendpage` pass
  // `current`, `recrcategoryindex` passes `override_chain`. Feed links follow whichever is set.
  return fill_feed_links(desk, text, override_chain.empty() ? current : override_chain);
}

// The site index is written as the page of no category.
publish::PageKey page_key(const CategoryPage& p, const std::string& chain) {
  return p.page < 0 ? publish::PageKey::site_index() : publish::PageKey::category(chain, p.page);
}

}  // namespace

std::filesystem::path category_page_file(publish::Desk& desk, const CategoryPage& p, long n) {
  // Here `folder` is already the full file path, so the name checks and the site root are skipped.
  if (n < 0) return p.folder;
  // Every category page is named here; its stem and extension are stored names.
  const std::string& stem = site::checked(p.stem, "CategoryPath");
  const std::string& ext = site::checked(p.ext, "FileExt");
  const auto folder = desk.site_root() / text::replace_all(p.folder, "\\", "/");
  // Page 0 gives "Index.htm", page 4 "sports_4.htm". Sub-page addresses use `category_path`
  // instead, so `stem` must equal it there or links miss the files.
  return folder / (n == 0 ? stem + "." + ext : stem + "_" + std::to_string(n) + "." + ext);
}

std::string sub_page_address(const std::string& root_url, const CategoryPage& p, long n) {
  // Nothing is put between folder and file name, so `folder` has to end in a slash, as
  // "news/sports/" does.
  return root_url + text::replace_all(p.folder, "\\", "/") + p.category_path + "_" +
         std::to_string(n) + "." + p.ext;
}

void crcategoryindex(publish::Desk& desk, const CategoryPage& p, const std::string& chain) {
  publish::guarded(desk, "crcategoryindex", [&] {
    const std::string root_url = desk.root_url();
    std::string next, ascend;
    // The page is taken as the newest, so `ascend` points at itself: page 5 gets next 4 and ascend
    // 5. Page 1 uses itself for both; the index pages keep empty links.
    if (p.page == 1) {
      next = ascend = sub_page_address(root_url, p, 1);
    } else if (p.page > 1) {
      next = sub_page_address(root_url, p, p.page - 1);
      ascend = sub_page_address(root_url, p, p.page);
    }
    publish::DepRecord record(desk, page_key(p, chain));
    const publish::PageCheck check(desk);
    const std::string text = expand(desk, p.templ, p.page, next, ascend, "", chain);
    if (check.built()) {
      write_category_page(desk, category_page_file(desk, p, p.page), text);
      record.save();
    }
    // The index page of a category carries its feed, and the sitemap lists it.
    if (p.page == 0) {
      write_category_feed(desk, chain);
      write_sitemap(desk);
    }
    // Sub-page 4 led to itself while it was the newest; once 5 is written, 4 must be redone to
    // lead there.
    upascendpage(desk, p, chain);
  });
}

void upascendpage(publish::Desk& desk, const CategoryPage& p, const std::string& chain) {
  publish::guarded(desk, "upascendpage", [&] {
    const long m = p.page - 1;
    // Sub-page 1 and the index pages have no sub-page before them.
    if (m < 1) return;
    const std::string root_url = desk.root_url();
    const std::string next = sub_page_address(root_url, p, m > 1 ? m - 1 : 1);
    const std::string ascend = sub_page_address(root_url, p, m + 1);
    publish::DepRecord record(desk, publish::PageKey::category(chain, m));
    const publish::PageCheck check(desk);
    const std::string text = expand(desk, p.templ, m, next, ascend, "", chain);
    if (!check.built()) return;
    write_category_page(desk, category_page_file(desk, p, m), text);
    record.save();
  });
}

FilledTemplets filled_templets(publish::Desk& desk, const WorkingCategory& c,
                               std::optional<long> last) {
  // Without a last number "[qx:more]" becomes "sports_.htm". Both markers are filled before the
  // template is expanded, whereas `recrcategoryindex` fills them in the expanded text.
  const std::string number = last ? std::to_string(*last) : "";
  const std::string more = c.category_path + "_" + number + "." + c.ext;
  const std::string bar = crnavigation(desk, c.chain);
  return {text::replace_all(text::replace_all(c.index_templet, "[qx:more]", more),
                            "[qx:navigation]", bar),
          text::replace_all(c.sub_templet, "[qx:navigation]", bar)};
}

void upcategoryindex(publish::Desk& desk, const WorkingCategory& c) {
  publish::guarded(desk, "upcategoryindex", [&] {
    // `highest_page` only feeds "[qx:more]"; `page_no` picks the sub-page. With `page_no` 5 the
    // index, sub-page 5 and then sub-page 4 are rewritten.
    const FilledTemplets t = filled_templets(desk, c, c.highest_page);
    crcategoryindex(desk, {t.index, c.folder_path, c.category_path, c.ext, "Index", 0}, c.chain);
    crcategoryindex(
        desk, {t.sub, c.folder_path, c.category_path, c.ext, c.category_path, c.page_no}, c.chain);
  });
}

void recrcategoryindex(publish::Desk& desk, const CategoryPage& p, const std::string& chain,
                       std::optional<long> last) {
  publish::guarded(desk, "recrcategoryindex", [&] {
    const std::string root_url = desk.root_url();
    std::string next, ascend;
    if (p.page >= 1) {
      next = sub_page_address(root_url, p, p.page > 1 ? p.page - 1 : 1);
      ascend = sub_page_address(root_url, p, p.page + 1);
    }
    // Nothing is newer than the last page, so `ascend` is capped: with last 5, page 4 leads to 5
    // and page 5 to itself. The site index passes no last number.
    if (last && p.page + 1 > *last) ascend = sub_page_address(root_url, p, *last);
    publish::DepRecord record(desk, page_key(p, chain));
    const publish::PageCheck check(desk);
    std::string text = expand(desk, p.templ, p.page, next, ascend, chain, "");
    const std::string last_text = last ? std::to_string(*last) : "";
    text = text::replace_all(text, "[qx:more]", p.category_path + "_" + last_text + "." + p.ext);
    text = text::replace_all(text, "[qx:navigation]", crnavigation(desk, chain));
    if (!check.built()) return;
    write_category_page(desk, category_page_file(desk, p, p.page), text);
    record.save();
    // A regeneration run writes the sitemap once, after its last category.
    if (p.page == 0) write_category_feed(desk, chain);
  });
}

long last_sub_page(publish::Desk& desk, const std::string& chain) {
  // max(PageNo), read from the end of the chain's stretch of the index.
  store::Cursor top = store::articles::last_page(desk.db(), chain);
  // No row or a null counts as 1, so a bulk run still writes sub-page 1 for a category without
  // articles.
  return top.eof() || top.field(0).is_null() ? 1 : static_cast<long>(top.field(0).integer());
}

void reupcategoryindex(publish::Desk& desk, const CategoryTurn& t, const std::string& types) {
  publish::guarded(desk, "reupcategoryindex", [&] {
    const long last = last_sub_page(desk, t.chain);
    if (types.find('2') != std::string::npos)
      recrcategoryindex(desk, {t.index_templet, t.folder_path, t.category_path, t.ext, "Index", 0},
                        t.chain, last);
    if (types.find('3') != std::string::npos)
      for (long n = 1; n <= last; ++n)
        recrcategoryindex(
            desk, {t.sub_templet, t.folder_path, t.category_path, t.ext, t.category_path, n},
            t.chain, last);
  });
}

}  // namespace orvo::pages
