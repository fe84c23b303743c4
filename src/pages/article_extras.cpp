/*
 * Builds the parts of an article page that need database lookups, as HTML strings for the caller
 * to put into the template. Functions that take a `PageValues` share its lookups between pages;
 * the overloads that take a desk make one for a single call. The source link, the link names and
 * the index navigation run under `publish::guarded`, while the related list and the article
 * navigation let a failure through to the caller.
 */
#include "pages/article_extras.h"

#include <algorithm>

#include "base/date_text.h"
#include "base/escape.h"
#include "base/failure.h"
#include "base/text.h"
#include "pages/date_tags.h"
#include "publish/failures.h"
#include "site/addresses.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/list_membership.h"
#include "store/settings.h"

namespace orvo::pages {

namespace {

using store::Value;

constexpr long kMostCandidates = 500;
constexpr long kDefaultRelatedCount = 5;

std::string your_domain(publish::Desk& desk) {
  return store::settings::your_domain(desk.db()).field("YourDomain").text();
}

// The count of the related list, found from the start of the page.
long related_count(const std::string& text) {
  constexpr std::string_view name = "qx:newscount=";
  const size_t at = text.find(name);
  if (at == std::string::npos) return kDefaultRelatedCount;
  const size_t start = at + name.size();
  // `npos` is the largest size_t, so the smaller of the two finds is the nearer delimiter, or
  // `npos` when both are missing. "qx:newscount=8,x]" gives "8".
  const size_t end = std::min(text.find(',', start), text.find(']', start));
  if (end == std::string::npos)
    throw Failure(failure_number::kInvalidArgument,
                  "qx:newscount= of the related articles has no end");
  const auto n = text::parse_number(text.substr(start, end - start));
  // Text that is no number, zero and negative counts fall back to 5; a number beyond the range of
  // long is clamped.
  return !n || *n < 1 ? kDefaultRelatedCount : text::clamp_to_long(*n);
}

// A null title, short title or date leaves its tags as they stand, since the replacement is
// skipped; an empty title removes the tag.
std::string related_item(std::string item, const store::Cursor& row,
                         site::CategoryLookup& categories, const std::string& root_url) {
  if (const Value v = row.field("Title"); !v.is_null())
    item = text::replace_all(item, "[qx:title]", v.text());
  if (const Value v = row.field("sTitle"); !v.is_null())
    item = text::replace_all(item, "[qx:stitle]", v.text());
  item = text::replace_all(
      item, "[qx:newspath]",
      site::article_page_address(categories, root_url, row.field("CategoryID").text(),
                                 row.field("DatePath").text(), row.field("FileName").text()));
  if (const Value v = row.field("InputDate"); !v.is_null()) {
    const auto date = parse_date_text(v.text());
    if (!date)
      throw Failure(failure_number::kTypeMismatch, "Type mismatch: stored date '" + v.text() + "'");
    item = fill_date_tags(item, date->time);
  }
  return item;
}

}  // namespace

RelatedArticles related_articles(publish::Desk& desk, const std::string& text,
                                 const std::string& title, const std::string& keywords) {
  PageValues values(desk);
  return related_articles(values, text, title, keywords);
}

// The early returns differ for the caller: without a complete block both strings are empty and the
// page stays as it is, while empty keywords return the block with an empty list, so that the
// caller removes the block. None of them records a dependency.
RelatedArticles related_articles(PageValues& values, const std::string& text,
                                 const std::string& title, const std::string& keywords) {
  publish::Desk& desk = values.desk();
  RelatedArticles related;
  const size_t start = text.find("[qx:correlation");
  if (start == std::string::npos) return related;
  constexpr std::string_view close = "[/qx:correlation]";
  const size_t end = text.find(close, start);
  if (end == std::string::npos) return related;
  related.block = text.substr(start, end + close.size() - start);
  // This find cannot fail, as the closing tag ends in a bracket. An opening tag with no bracket of
  // its own puts `item_start` behind the closing tag, past `end`, and the item is then empty.
  const size_t item_start = text.find(']', start) + 1;
  const std::string item = item_start <= end ? text.substr(item_start, end - item_start) : "";
  const long count = related_count(text);
  if (keywords.empty()) return related;

  // Each item of the list may skip one row before it: more would only be
  // sent to be dropped, which on a server costs each row's transfer.
  const long wanted = count < kMostCandidates / 2 ? 2 * count : kMostCandidates;
  // A count of 5 asks for 10 rows, one of 250 or more for 500. Comparing with half the limit keeps
  // a huge clamped count from overflowing when doubled.
  store::Cursor rows = store::articles::related(desk.db(), text::split(keywords, '|'), wanted);
  const std::string& root_url = values.root_url();
  site::CategoryLookup& categories = values.categories();
  std::string last_key;
  long listed = 0;
  for (long n = 0; n < count && !rows.eof(); ++n, rows.next()) {
    // Each turn skips the article's own title once: a second one right
    // after it is listed.
    if (rows.field("Title").text() == title) {
      // The skipped row does not use up a turn, so the list can still reach `count`. There may be
      // no row after it, and then no field may be read.
      rows.next();
      if (rows.eof()) break;
    }
    related.list += related_item(item, rows, categories, root_url);
    last_key =
        store::list_membership::cutoff(rows.field("InputDate").text(), rows.field("NewsID").text());
    listed = n + 1;
    if (auto* deps = desk.deps()) deps->push_back({"shows", rows.field("NewsID").text()});
  }
  // A list that is not full shows every row it may: any new one changes it.
  if (auto* deps = desk.deps())
    deps->push_back({"related", store::list_membership::related_text(text::split(keywords, '|')),
                     listed == count && count > 0 ? last_key : ""});
  return related;
}

std::string article_navigation(publish::Desk& desk, const std::vector<std::string>& chain) {
  PageValues values(desk);
  return article_navigation(values, chain);
}

// Two categories with the paths "news" and "sports" link to "news/index." and
// "news/sports/index.", each with its own extension. The finished bar is kept per chain and
// returned at once for the next article of that chain.
std::string article_navigation(PageValues& values, const std::vector<std::string>& chain) {
  if (const std::string* bar = values.navigation(chain)) return *bar;
  // `home` and `root_url` are references read again at the end, so `PageValues` has to keep them
  // in place through the lookups between.
  const std::string& home = values.text("NewsSave_CrHt_Index");
  std::string bar = "<a href='http://" + values.your_domain() + "'>" + home + "</a> > ";
  const std::string& root_url = values.root_url();
  std::string folders;
  for (const std::string& id : chain) {
    const site::CategoryRow& row = values.categories().row(id);
    folders += row.path + "/";
    bar += "<a href='" + root_url + folders + "index." + row.ext + "'>" + row.name + "</a> > ";
  }
  const std::string& content = values.text("NewsSave_CrHt_Content");
  bar += content;
  // A part that came out empty may stand for a failure, which the next page reports again.
  if (!home.empty() && !root_url.empty() && !content.empty()) values.keep_navigation(chain, bar);
  return bar;
}

std::string keyword_link(publish::Desk& desk, const std::string& keywords) {
  // In the address the keywords are a query value: a quote there would end the attribute.
  return "<a href='" + desk.keyword_search_url() + text::encode_link_component(keywords) + "'>" +
         keywords + "</a>";
}

std::string newssource(publish::Desk& desk, const std::string& source) {
  PageValues values(desk);
  return newssource(values, source);
}

// The link replaces the stored name wherever it occurs in the source and keeps the text around it:
// "From Daily" with a row named "Daily" links the second word alone. An empty address leaves the
// source unchanged.
std::string newssource(PageValues& values, const std::string& source) {
  std::string result;
  publish::guarded(values.desk(), "newssource", [&] {
    if (source.empty()) return;
    const auto& row = values.source(source);
    if (row && !row->second.empty()) {
      const std::string& name = row->first;
      result = text::replace_all(source, name,
                                 "<a href=" + row->second + " target=_blank>" + name + "</a>");
    } else {
      result = source;
    }
  });
  return result;
}

std::string urlname(publish::Desk& desk, const std::string& input) {
  PageValues values(desk);
  return urlname(values, input);
}

// The names are applied in the order of `link_names`, each to the text the one before has left, so
// that order can affect the result.
std::string urlname(PageValues& values, const std::string& input) {
  std::string result;
  publish::guarded(values.desk(), "urlname", [&] {
    if (input.empty()) return;
    std::string text = input;
    for (const auto& [name, path] : values.link_names()) {
      if (name.is_null())
        throw Failure(failure_number::kTypeMismatch, "Invalid use of Null: UrlManage.UrlName");
      text = text::replace_all(text, name.text(),
                               "<a href=" + path.text() + " target=_blank>" + name.text() + "</a>");
    }
    result = std::move(text);
  });
  return result;
}

std::string crnavigation(publish::Desk& desk, const std::string& chain) {
  std::string bar;
  publish::guarded(desk, "crnavigation", [&] {
    bar = "<a href='http://" + your_domain(desk) + "'>首页</a> > ";
    // Pages outside every category (the site index) get the home link alone.
    if (chain.empty()) return;
    const std::vector<std::string> ids = text::split(chain, ',');
    const std::string root_url = desk.root_url();
    site::CategoryLookup categories(desk.db());
    std::string folders;
    for (size_t i = 0; i < ids.size(); ++i) {
      const site::CategoryRow& row = categories.row(ids[i]);
      folders += row.path + "\\";
      // The last category gets its name without a link: for "3,7" the bar links category 3 and
      // ends with the name of 7.
      if (i + 1 == ids.size())
        bar += " " + row.name;
      else
        bar += "<a href='" + root_url + folders + "index." + row.ext + "'> " + row.name + "</a> >";
    }
  });
  return bar;
}

}  // namespace orvo::pages
