#include "pages/feeds.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "base/date_text.h"
#include "base/failure.h"
#include "base/html_text.h"
#include "base/text.h"
#include "base/utf8.h"
#include "pages/index_pages.h"
#include "pages/robots_file.h"
#include "pages/sitemap_dates.h"
#include "publish/failures.h"
#include "site/addresses.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/settings.h"

namespace orvo::pages {

namespace {

// Characters of an article's text in its feed item.
constexpr size_t kDescriptionLength = 300;

struct Folder {
  std::string path, ext;  // "news/sports/", "htm"
};

// A chain's folder below the site root and its extension; nullopt when a
// name is not plain or a category of the chain is gone, so that one broken
// article leaves the others listed.
std::optional<Folder> category_folder(site::CategoryLookup& categories, const std::string& chain) {
  Folder folder;
  try {
    for (const std::string& id : site::split_chain(chain)) {
      const site::CategoryRow& row = categories.row(id);
      if (!site::plain_name(row.path)) return std::nullopt;
      folder.path += row.path + "/";
      // Overwritten at each step, so the last category's extension remains: the chain "2,3" takes
      // the one of category 3.
      folder.ext = row.ext;
    }
  } catch (const Failure&) {
    // The failure is swallowed here; if it got out, the `guarded` call around the whole feed or
    // sitemap would end that file for the sake of one entry.
    return std::nullopt;
  }
  if (!site::plain_name(folder.ext)) return std::nullopt;
  return folder;
}

// An article's first page below the site root ("news/20240506/070809.htm");
// nullopt when a name on the way is not plain.
std::optional<std::string> article_page(site::CategoryLookup& categories, const std::string& chain,
                                        const std::string& date_path,
                                        const std::string& file_name) {
  // Both names go unchanged into a file path and an address, so they are tested before anything is
  // built from them.
  if (!site::plain_name(date_path) || !site::plain_name(file_name)) return std::nullopt;
  const auto folder = category_folder(categories, chain);
  if (!folder) return std::nullopt;
  return folder->path + date_path + "/" + file_name + "." + folder->ext;
}

// The category's index page below the site root, as its writer names it.
std::optional<std::string> category_page(site::CategoryLookup& categories,
                                         const std::string& chain) {
  const auto folder = category_folder(categories, chain);
  if (!folder) return std::nullopt;
  return folder->path + "Index." + folder->ext;
}

std::string xml_text(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The UTF-8 declaration and the root element `root`, which it returns.
pugi::xml_node start_document(pugi::xml_document& doc, const char* root) {
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  return doc.append_child(root);
}

// `value` is passed unescaped: pugixml escapes markup characters when the document is saved, and
// escaping them here as well would show the entities to the reader.
void add_text(pugi::xml_node parent, const char* name, const std::string& value) {
  parent.append_child(name).text().set(value.c_str());
}

struct Channel {
  std::string title, link, description;
};

// Writes the feed of the articles `newest` reads (NewsID, Title, CategoryID,
// InputDate, FileName, DatePath, Content, newest first, at most the count it
// is given).
void write_feed(publish::Desk& desk, const std::filesystem::path& file, const Channel& channel,
                const std::function<store::Cursor(long)>& newest) {
  pugi::xml_document doc;
  pugi::xml_node rss = start_document(doc, "rss");
  rss.append_attribute("version") = "2.0";
  pugi::xml_node c = rss.append_child("channel");
  add_text(c, "title", channel.title);
  add_text(c, "link", channel.link);
  add_text(c, "description", channel.description);
  add_text(c, "lastBuildDate", rfc822_date(desk.clock().now()));
  add_text(c, "generator", "OrvoPro");
  const std::string root_url = desk.root_url();
  site::CategoryLookup categories(desk.db());
  for (store::Cursor row = newest(kFeedItems); !row.eof(); row.next()) {
    const std::string chain = row.field("CategoryID").text();
    const auto page =
        article_page(categories, chain, row.field("DatePath").text(), row.field("FileName").text());
    if (!page) continue;
    pugi::xml_node item = c.append_child("item");
    const std::string link = root_url + *page;
    add_text(item, "title", row.field("Title").text());
    add_text(item, "link", link);
    add_text(item, "description",
             utf8::prefix(text::text_of_html(row.field("Content").text()), kDescriptionLength));
    add_text(item, "category", categories.row(site::split_chain(chain).back()).name);
    pugi::xml_node guid = item.append_child("guid");
    guid.append_attribute("isPermaLink") = "true";
    guid.text().set(link.c_str());
    if (const auto date = parse_date_text(row.field("InputDate").text()))
      add_text(item, "pubDate", rfc822_date(date->time));
  }
  desk.files().write_text_file(file, xml_text(doc));
}

}  // namespace

void write_site_feed(publish::Desk& desk) {
  publish::guarded(desk, "rssfeed", [&] {
    const std::string domain = store::settings::your_domain(desk.db()).field("YourDomain").text();
    write_feed(desk, desk.site_root() / "rss.xml",
               {domain, desk.root_url(), "The newest articles of " + domain},
               [&](long count) { return store::articles::newest_listed(desk.db(), count); });
  });
}

void write_category_feed(publish::Desk& desk, const std::string& chain) {
  publish::guarded(desk, "rssfeed", [&] {
    const site::CategoryFolder folder = site::category_folder(desk.db(), site::split_chain(chain));
    const std::string root_url = desk.root_url();
    // The category's own articles and those of its sub-categories, whose
    // chains begin with its chain and ",".
    write_feed(
        desk, desk.site_root() / folder.path / "rss.xml",
        {folder.name, root_url + folder.url + "Index." + folder.ext,
         "The newest articles of " + folder.name},
        [&](long count) { return store::articles::newest_listed_in(desk.db(), chain, count); });
  });
}

void write_sitemap(publish::Desk& desk) {
  const std::string root_url = desk.root_url();
  if (host::SitemapMarks* writer = desk.sitemap_marks())
    publish::guarded(desk, "sitemap", [&] { writer->mark_stale(root_url); });
  else
    write_sitemap_now(desk, root_url);
}

void write_sitemap_now(publish::Desk& desk, const std::string& root_url) {
  publish::guarded(desk, "sitemap", [&] {
    const std::filesystem::path site_root = desk.site_root();
    const std::filesystem::path file = site_root / "sitemap.xml";
    SitemapDates dates(file);
    pugi::xml_document doc;
    pugi::xml_node set = start_document(doc, "urlset");
    set.append_attribute("xmlns") = "http://www.sitemaps.org/schemas/sitemap/0.9";
    long count = 0;
    const auto add = [&](const std::string& below_root) {
      if (count >= kMostSitemapAddresses) return;
      const std::string address = root_url + below_root;
      const auto date = dates.date(site_root / below_root, address);
      if (!date) return;
      pugi::xml_node url = set.append_child("url");
      add_text(url, "loc", address);
      add_text(url, "lastmod", *date);
      ++count;
    };
    // The site index, when it lies below the site root.
    store::Cursor index = store::settings::site_index_path(desk.db());
    if (!index.eof()) {
      const std::filesystem::path file =
          std::filesystem::path(site_index_file(desk, index.field(0).text())).lexically_normal();
      const std::filesystem::path below = file.lexically_relative(site_root);
      if (!below.empty() && *below.begin() != "..") add(below.generic_string());
    }
    site::CategoryLookup categories(desk.db());
    for (store::Cursor c = store::categories::all_parents(desk.db()); !c.eof(); c.next())
      if (const auto page =
              category_page(categories, site::category_chain(c.field(1).text(), c.field(0).text())))
        add(*page);
    for (store::Cursor row =
             store::articles::newest_listed_places(desk.db(), kMostSitemapAddresses);
         !row.eof() && count < kMostSitemapAddresses; row.next())
      if (const auto page = article_page(categories, row.field(0).text(), row.field(1).text(),
                                         row.field(2).text()))
        add(*page);
    desk.files().write_text_file(file, xml_text(doc));
    // Failing that, the next sitemap takes the later time of the rename: only
    // a page renamed in while this one was made may keep an older date.
    std::error_code ignored;
    std::filesystem::last_write_time(file, dates.looked_at(), ignored);
    write_robots(desk.files(), site_root, root_url);
  });
}

}  // namespace orvo::pages
