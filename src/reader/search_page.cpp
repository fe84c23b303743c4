/*
 * Answers a search with a filled templet. The keyword is split into terms first; a problem with
 * them becomes the page's message and no article is looked up. Otherwise one page of hits is read,
 * each hit turns into a set of tag values, and the total gives the message and the page links. The
 * templet puts values in unchanged, so whatever comes from the reader or the database is made into
 * safe HTML here beforehand.
 */
#include "reader/search_page.h"

#include <algorithm>

#include "base/date_text.h"
#include "base/escape.h"
#include "base/text.h"
#include "reader/excerpt.h"
#include "reader/notice_page.h"
#include "reader/render.h"
#include "reader/search_templet.h"
#include "reader/search_terms.h"
#include "site/addresses.h"
#include "store/search.h"
#include "store/search_index.h"

namespace orvo::reader {

namespace {

// Page links shown on each side of the current page.
constexpr long kPageLinksAround = 5;

// A stored templet of nothing but white space counts as none, so the built-in one is used.
std::string templet_of(store::Database& db, const Texts& texts) {
  const std::string templ = store::search_templet(db);
  return text::trim(templ).empty() ? default_search_templet(texts) : templ;
}

long page_of(const ScriptRun& run) {
  const auto page = text::parse_integer(run.fields().value("page"));
  // Missing, malformed, zero and negative numbers all give page 1. The cap of 1,000,000 keeps the
  // row offset at 19,999,980 at most, which fits even a 32-bit long.
  return page && *page > 1 ? static_cast<long>(std::min<long long>(*page, 1'000'000)) : 1;
}

std::string page_links(const Texts& texts, const std::string& keyword, long page, long total) {
  // Rounds up: 40 results make (40 + 19) / 20 = 2 pages, 41 make 3.
  const long last = (total + kResultsPerPage - 1) / kResultsPerPage;
  if (last <= 1) return "";
  // Starting with "?", the link stays on the script's own address; encoding keeps an "&" in the
  // keyword from ending the parameter.
  const std::string query = "?keyword=" + text::encode_url_component(keyword) + "&page=";
  View links = View::list();
  const auto link = [&](long n, std::string label) {
    links.add(View()
                  .set("href", query + std::to_string(n))
                  .set("label", std::move(label))
                  .set("current", n == page));
  };
  if (page > 1) link(page - 1, texts("Previous"));
  // Page 10 of 30 links 5 to 15; page 2 of 4 links 1 to 4.
  for (long n = std::max(1L, page - kPageLinksAround); n <= std::min(last, page + kPageLinksAround);
       ++n)
    link(n, std::to_string(n));
  if (page < last) link(page + 1, texts("Next"));
  return render("page_links", View().set("links", std::move(links)));
}

Message message_of(long total, long shown) {
  if (total == 0) return {"NoMatch", ""};
  // Matches exist but none on this page: the reader asked for a page past the last.
  if (shown == 0) return {"NoMoreResults", ""};
  return total == 1 ? Message{"OneMatch", ""} : Message{"Matches", std::to_string(total)};
}

TagValues item_of(site::CategoryLookup& categories, const std::string& root_url,
                  const store::SearchHit& hit, const std::vector<std::string>& terms) {
  // `marked_html` and `excerpt_html` escape the text themselves; the other texts from the database
  // need `escape_html` here.
  TagValues item{{"title", marked_html(hit.title, terms)},
                 {"snippet", excerpt_html(hit.text, terms)},
                 {"newspath", text::escape_html(site::article_page_address(
                                  categories, root_url, hit.chain, hit.date_path, hit.file_name))}};
  const site::CategoryPage category = site::category_index_page(categories, root_url, hit.chain);
  item["categoryname"] = text::escape_html(category.name);
  item["categorypath"] = text::escape_html(category.address);
  const auto date = parse_date_text(hit.input_date);
  // With an unreadable date the zeros in `t` are never shown: every date tag becomes empty, yet
  // stays known to the templet.
  const LocalTime t = date ? date->time : LocalTime{};
  for (const auto& [name, part] : {std::pair{"year", t.year},
                                   {"month", t.month},
                                   {"day", t.day},
                                   {"hour", t.hour},
                                   {"minute", t.minute},
                                   {"second", t.second}})
    item[name] = date ? std::to_string(part) : "";
  item["datetime"] = date ? general_date(t).substr(0, 16) : "";  // "2027-01-03 14:05"
  return item;
}

}  // namespace

host::SiteAnswer search_page(ScriptRun& run) {
  const std::string keyword = run.fields().value("keyword");
  const SearchTerms search = search_terms(keyword);
  const long page = page_of(run);
  // Every page tag has a value, also when nothing was looked for: a tag
  // left out would reach the reader as it stands.
  TagValues values{{"keyword", text::escape_html(keyword)},
                   {"searchcount", "0"},
                   {"message", ""},
                   {"pagelinks", ""}};
  std::vector<TagValues> items;
  if (search.problem) {
    values["message"] = text::escape_html(run.texts()(*search.problem));
  } else {
    // The third argument is the number of hits to skip: 40 for page 3.
    const store::SearchResult found = store::search_articles(
        run.db(), search.terms, (page - 1) * kResultsPerPage, kResultsPerPage);
    site::CategoryLookup categories(run.db());
    const std::string root_url = run.site_url();
    for (const store::SearchHit& hit : found.hits)
      items.push_back(item_of(categories, root_url, hit, search.terms));
    values["searchcount"] = std::to_string(found.total);
    values["message"] = text::escape_html(
        run.texts()(message_of(found.total, static_cast<long>(found.hits.size()))));
    // Already HTML from a template, so escaping it again would show its tags as text.
    values["pagelinks"] = page_links(run.texts(), keyword, page, found.total);
  }
  host::SiteAnswer answer;
  answer.body = fill_search_templet(templet_of(run.db(), run.texts()), values, items);
  add_reader_headers(answer);
  return answer;
}

}  // namespace orvo::reader
