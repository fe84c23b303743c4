/*
 * Cuts an article's body into pages, fills the template for each and writes the files; it also
 * renumbers a category's articles over its sub-pages. `pagination` and `repagination` choose the
 * cuts and hand each page to `create_page` or `recreate_page`, which make the date folder, build
 * the HTML through `build_page` and write it when the page check allows. One `PageValues` serves
 * the whole run. Each page has a guard of its own inside the guard of the run, so one failing page
 * does not stop the next.
 */
#include "pages/article_pages.h"

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "base/utf8.h"
#include "pages/article_extras.h"
#include "pages/article_files.h"
#include "pages/date_tags.h"
#include "pages/reader_meta.h"
#include "publish/changed_pages.h"
#include "publish/dep_record.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/keyed_lock.h"
#include "template/normalise.h"

namespace orvo::pages {

namespace {

using store::Value;

// Matched with its case, so a "<br>" is no place to cut.
constexpr std::string_view kBreak = "<BR>";

// A page runs to the end of the first break found at or after its w-th character. With a size of
// 5, "abcdefg<BR>hij" has 14 characters and is cut after the break, at 11; the 3 left are not more
// than 5, so "hij" becomes the last page.
std::vector<std::string> split_by_size(const std::string& body, long word_size) {
  if (word_size <= 0)
    throw Failure(11, "Division by zero: WordSize is " + std::to_string(word_size));
  const size_t w = static_cast<size_t>(word_size);
  // Rounded up. Each cut takes at least `w` characters, so this many passes are enough for the
  // whole body.
  const size_t passes = (utf8::length(body) + w - 1) / w;
  std::vector<std::string> pages;
  std::string_view rest = body;
  // Counted once and then page by page: counting the rest on every pass
  // would read a long body once per page.
  size_t rest_length = utf8::length(body);
  for (size_t pass = 0; pass < passes && rest_length > w; ++pass) {
    // The w-th character's place is one character past the (w-1)-th: the
    // body is read once per page, not three times.
    const size_t before_w = utf8::offset_of(rest, w - 1);
    // Steps over the first byte of the w-th character, unless the text ends there, and then over
    // its continuation bytes: a three-byte character at 4 puts `first_w` at 7.
    size_t first_w = before_w + (before_w < rest.size());
    while (first_w < rest.size() && utf8::continuation(rest[first_w])) ++first_w;
    size_t cut;
    // A break that ends exactly with the w-th character is caught here, since the search below
    // starts at that character and would see just its closing bracket.
    if (rest.substr(0, first_w).ends_with(kBreak)) {
      cut = first_w;
    } else {
      const size_t found = rest.find(kBreak, before_w);
      if (found == std::string_view::npos) break;
      cut = found + kBreak.size();
    }
    pages.emplace_back(rest.substr(0, cut));
    // The `w - 1` characters before `before_w` are known, so just the bytes from there to the cut
    // are counted.
    rest_length -= (w - 1) + utf8::length(rest.substr(before_w, cut - before_w));
    rest.remove_prefix(cut);
  }
  // Added even when nothing is left, so an empty body still gives one page.
  pages.emplace_back(rest);
  return pages;
}

// The article's folder below the site root. The date folder, file name and
// extension come from stored rows or the request, so each is checked here,
// where every article page is written.
std::string folder_of(const std::string& folder_path, const std::string& date_path,
                      const std::string& file_name, const std::string& ext) {
  site::checked(file_name, "FileName");
  site::checked(ext, "FileExt");
  return text::replace_all(folder_path, "\\", "/") + site::checked(date_path, "DatePath");
}

std::string page_file_name(const std::string& file_name, long n, const std::string& ext) {
  return article_page_file_name(file_name, n, ext);
}

// On page 2 of 3 of "093005" with "htm", the bar links back to "093005.htm" and on to
// "093005-3.htm", and shows the 2 as plain text. The next page is always 2 or higher and so has a
// number in its name; the previous one may be page 1, which has none.
std::string page_bar(PageValues& v, long count, long n, const std::string& f,
                     const std::string& e) {
  std::string numbers;
  for (long i = 1; i <= count; ++i) {
    if (i == n)
      numbers += std::to_string(i) + " ";
    else
      numbers += "<a href='" + page_file_name(f, i, e) + "'>" + std::to_string(i) + "</a> ";
  }
  const std::string next = n < count ? "<a href='" + f + "-" + std::to_string(n + 1) + "." + e +
                                           "'>" + v.text("NewsSave_CrHt_NextPage") + "</a> "
                                     : "";
  const std::string previous = n > 1 ? "<a href='" + page_file_name(f, n - 1, e) + "'>" +
                                           v.text("NewsSave_CrHt_AssendPage") + "</a> "
                                     : "";
  return "<p align=left>" + v.text("NewsSave_CrHt_Total") + "<font color=red><b>" +
         std::to_string(count) + "</b></font>" + v.text("NewsSave_CrHt_TotalPage") +
         "&nbsp;&nbsp;" + previous + numbers + next + "</p>";
}

// The article's own `NewsID`, else that of the newest article with its file name and title.
std::string article_id(PageValues& v, const Article& a) {
  if (!a.news_id.empty()) return a.news_id;
  store::Cursor row = store::articles::newest_id_by_name(v.desk().db(), a.file_name, a.title);
  return row.field("NewsID").text();
}

// Whether the file went in is not passed on: a page dropped because its row has moved on counts as
// no failure.
void write_page(publish::Desk& desk, const ArticlePlace& place, const std::filesystem::path& file,
                const std::string& html) {
  write_article_file(desk, place, file, site::trailer_line(desk.clock().now(), desk.server_name()),
                     html);
}

void create_folder_if_missing(publish::Desk& desk, const std::filesystem::path& folder) {
  if (!desk.files().folder_exists(folder)) desk.files().create_folder(folder);
}

}  // namespace

// `chain`, `folder_path` and `templet` are not taken from the row and stay empty for the caller to
// fill.
Article article_of_row(const store::Cursor& row) {
  Article a;
  a.title = row.field("Title").text();
  a.short_title = row.field("sTitle").text();
  a.keywords = row.field("Keyword").text();
  a.source = row.field("Source").text();
  a.author = row.field("Author").text();
  a.editor = row.field("Editer").text();
  a.date = row.field("InputDate").text();
  a.file_name = row.field("FileName").text();
  a.date_path = row.field("DatePath").text();
  a.body = row.field("Content").text();
  // These columns are optional, so they are searched by name: a query without them leaves the
  // fields empty, and an empty `row_version` turns off the version check.
  const store::Columns& columns = row.columns();
  for (int i = 0; i < columns.size(); ++i) {
    if (text::iequals(columns.name(i), "NewsID")) a.news_id = row.field(i).text();
    if (text::iequals(columns.name(i), "RowVersion")) a.row_version = row.field(i).text();
    if (text::iequals(columns.name(i), "PicPath")) a.pic_path = row.field(i).text();
    if (text::iequals(columns.name(i), "ChangedAt")) a.changed_at = row.field(i).text();
  }
  return a;
}

// Pages cut at markers come from `marked`, the others from `body`, so the two must hold the same
// article text. "a[qx:page]b" gives "a" and "b", and a marker at the very end gives an empty last
// page.
std::vector<std::string> split_pages(const std::string& body, const std::string& marked,
                                     bool no_paging, long word_size) {
  if (no_paging) return {body};
  if (marked.find("[qx:page") != std::string::npos) {
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t at; (at = marked.find("[qx:page]", start)) != std::string::npos; start = at + 9)
      pages.push_back(marked.substr(start, at - start));
    pages.push_back(marked.substr(start));
    return pages;
  }
  // A cut by size could fall inside a table and leave it open on one page.
  if (body.find("<TABLE") != std::string::npos) return {body};
  return split_by_size(body, word_size);
}

ReviewForm review_form(const std::string& text, const std::string& root_url,
                       const std::string& news_id, bool ignore_case) {
  // Offsets found in the lowered copy are used to cut `text`, so lowering must leave every byte in
  // its place.
  const std::string lowered = ignore_case ? text::to_lower(text) : std::string();
  const std::string_view haystack = ignore_case ? std::string_view(lowered) : text;
  ReviewForm review;
  const size_t open = haystack.find("[qx:review]");
  if (open == std::string::npos) return review;
  const size_t inner = haystack.find(']', open) + 1;
  constexpr std::string_view close = "[/qx:review]";
  const size_t end = haystack.find(close, inner);
  if (end == std::string::npos) return review;
  review.block = text.substr(open, end + close.size() - open);
  review.form = "<!--Review Start--><form name=PostReview method=post action='" + root_url +
                "add-review.asp'>" + text.substr(inner, end - inner) +
                "<input type=hidden Name=NewsID value=" + news_id + "></form><!--Review End-->";
  return review;
}

namespace {

// A tag added to `fill_reader_tags` has to be tested here too, or a page with that tag alone is
// returned unfilled.
bool has_reader_tags(const std::string& text) {
  return text::ifind(text, "[qx:plaintitle]") != std::string::npos ||
         text::ifind(text, "[qx:headmeta]") != std::string::npos ||
         text::ifind(text, "[qx:feedlinks]") != std::string::npos;
}

// The reader-tool tags of one page; looked up only for a page that has them,
// so a template without them reads nothing more than before.
std::string fill_article_reader_tags(PageValues& v, const Article& a, const std::string& text,
                                     long page_number, const std::string& ext) {
  if (!has_reader_tags(text)) return text;
  const std::string root_url = v.root_url();
  const std::string folder = text::replace_all(a.folder_path, "\\", "/");
  ReaderMeta m;
  m.title = a.title;
  m.description = article_description(a.short_title, a.body);
  m.page_url =
      root_url + folder + a.date_path + "/" + page_file_name(a.file_name, page_number, ext);
  m.picture_url = picture_address(root_url, a.pic_path);
  m.author = std::string(text::trim(a.author));
  m.site_name = v.your_domain();
  // An unreadable date leaves its field unset and the page goes on, unlike in `build_page`, where
  // the article's date must parse.
  if (const auto date = parse_date_text(a.date)) m.published = date->time;
  if (const auto changed = parse_date_text(a.changed_at)) m.modified = changed->time;
  const std::string category = a.chain.empty() ? "" : v.categories().row(a.chain.back()).name;
  return fill_reader_tags(text, text::escape_html(a.title), head_meta(m),
                          feed_links(root_url, m.site_name, folder, category));
}

// `crht` on a template already normalised.
std::string build_page(PageValues& v, const Article& a, const std::string& templ,
                       const std::string& page_text, long page_count, long page_number,
                       const std::string& ext) {
  publish::Desk& desk = v.desk();
  const std::string& file_name = a.file_name;
  std::string text;
  publish::guarded(desk, "crht", [&] {
    if (templ.empty()) return;
    text = templ;
    std::string content = "<!--Content Start-->" + page_text + "<!--Content End-->";
    if (page_count != 1)
      content += "<!--Page Start-->" + page_bar(v, page_count, page_number, file_name, ext) +
                 "<!--Page End-->";
    // The body goes in first, so blocks and tags inside it are handled by the steps below like
    // those of the template.
    text = text::replace_all(text, "[qx:content]", content);

    const RelatedArticles related = related_articles(v, text, a.title, a.keywords);
    const std::string navigation = article_navigation(v, a.chain);
    const std::string id = article_id(v, a);
    const std::string root_url = v.root_url();
    const ReviewForm review = review_form(text, root_url, id);

    // Blocks are replaced as literal text, so this must precede the single tags: filling
    // `[qx:title]` first would put this article's title into the list item, and the block would no
    // longer be found.
    if (!related.block.empty()) text = text::replace_all(text, related.block, related.list);
    if (!review.block.empty()) text = text::replace_all(text, review.block, review.form);
    text = text::replace_all(text, "[qx:title]", a.title);
    text = text::replace_all(text, "[qx:stitle]", a.short_title);
    text = text::replace_all(text, "[qx:source]", newssource(v, a.source));
    text = text::replace_all(text, "[qx:editer]", a.editor);
    text = text::replace_all(text, "[qx:author]", a.author);
    // An unreadable date throws out of the lambda but not out of the function: the text so far is
    // returned, with the date tags and the later ones unfilled.
    const auto date = parse_date_text(a.date);
    if (!date)
      throw Failure(failure_number::kTypeMismatch, "Type mismatch: article date '" + a.date + "'");
    text = fill_date_tags(text, date->time);
    text = text::replace_all(text, "[qx:reviewpath]", "qx-" + file_name + "-1." + ext);
    text = text::replace_all(text, "[qx:navigation]", navigation);
    text = text::replace_all(text, "[qx:keyword]", keyword_link(desk, a.keywords));
    const auto script = [&](const std::string& page) {
      return "<script src='" + root_url + page + id + "'></script>";
    };
    text = text::replace_all(text, "[qx:viewclick]", script("ClickCount.asp?action=Show&NewsID="));
    text = text::replace_all(text, "[qx:click]", script("ClickCount.asp?NewsID="));
    text = text::replace_all(text, "[qx:recount]", script("ReviewCount.asp?NewsID="));
    // Last: the values it writes are escaped and no later tag may change them.
    text = fill_article_reader_tags(v, a, text, page_number, ext);
  });
  return text;
}

// Link names are applied to the page text alone, so names in the template are not linked.
void create_page(PageValues& v, const Article& a, const std::string& ext,
                 const std::string& page_text, long page_count, long page_number) {
  publish::Desk& desk = v.desk();
  publish::guarded(desk, "createhtml", [&] {
    const auto folder = desk.site_root() / folder_of(a.folder_path, a.date_path, a.file_name, ext);
    create_folder_if_missing(desk, folder);
    // Made before the building: `build_page` returns its text even after a failure, so the check
    // is what tells a whole page from a partial one.
    const publish::PageCheck check(desk);
    const std::string html = build_page(v, a, tmpl::crul(a.templet), urlname(v, page_text),
                                        page_count, page_number, ext);
    // Returning here leaves the page written earlier in place.
    if (!check.built()) return;
    write_page(desk, {a.news_id, a.folder_path, a.date_path, a.file_name, a.row_version},
               folder / page_file_name(a.file_name, page_number, ext), html);
  });
}

void recreate_page(PageValues& v, const std::string& page_text, long page_count, long page_number,
                   const StoredArticle& stored) {
  publish::Desk& desk = v.desk();
  const Article& a = stored.article;
  publish::guarded(desk, "recreatehtml", [&] {
    const auto folder =
        v.site_root() / folder_of(a.folder_path, a.date_path, a.file_name, stored.ext);
    create_folder_if_missing(desk, folder);
    const publish::PageCheck check(desk);
    // Normalising is skipped for a template already in canonical form, which spares the work for
    // each page of a regeneration run.
    const std::string html =
        build_page(v, a, stored.templet_normalised ? a.templet : tmpl::crul(a.templet),
                   urlname(v, page_text), page_count, page_number, stored.ext);
    if (!check.built()) return;
    write_page(desk, {a.news_id, a.folder_path, a.date_path, a.file_name, a.row_version},
               folder / page_file_name(a.file_name, page_number, stored.ext), html);
  });
}

// The record of an article's pages; an article not stored yet has no key
// and records nothing.
publish::DepRecord article_record(publish::Desk& desk, const Article& a) {
  // The 0 is a filler for an article without a numeric ID; the last argument then switches the
  // record off.
  const std::optional<long long> id = text::parse_integer(a.news_id);
  return publish::DepRecord(desk, publish::PageKey::article(id.value_or(0)), id.has_value());
}

}  // namespace

std::string crht(publish::Desk& desk, const Article& article, const std::string& templ,
                 const std::string& page_text, long page_count, long page_number,
                 const std::string& ext) {
  PageValues values(desk);
  return build_page(values, article, tmpl::crul(templ), page_text, page_count, page_number, ext);
}

void createhtml(publish::Desk& desk, const Article& article, const std::string& ext,
                const std::string& page_text, long page_count, long page_number) {
  PageValues values(desk);
  create_page(values, article, ext, page_text, page_count, page_number);
}

std::vector<std::string> pagination(publish::Desk& desk, const Article& article,
                                    const std::string& ext, bool no_paging) {
  std::vector<std::string> names;
  publish::guarded(desk, "pagination", [&] {
    PageValues values(desk);
    const std::string& body = article.body;
    long word_size = 0;
    // The same conditions under which `split_pages` reaches the cut by size, so the setting is
    // read just then. The two must stay in step, as a `word_size` left at 0 would throw there.
    if (!no_paging && body.find("[qx:page") == std::string::npos &&
        body.find("<TABLE") == std::string::npos)
      word_size = values.word_size();
    // Submitted text is searched for markers as it stands, whereas `stored_pages` searches the
    // normalised body.
    const std::vector<std::string> pages = split_pages(body, body, no_paging, word_size);
    // The names are taken before the first write, so a page that fails is still listed.
    for (size_t i = 0; i < pages.size(); ++i)
      names.push_back(page_file_name(article.file_name, static_cast<long>(i + 1), ext));
    // Opened before the first page and saved after the last; a failing page is caught by its own
    // guard and does not keep the save from happening.
    publish::DepRecord record = article_record(desk, article);
    record.add({"article", article.news_id});
    for (size_t i = 0; i < pages.size(); ++i)
      create_page(values, article, ext, pages[i], static_cast<long>(pages.size()),
                  static_cast<long>(i + 1));
    record.save();
  });
  return names;
}

void recreatehtml(publish::Desk& desk, const std::string& page_text, long page_count,
                  long page_number, const StoredArticle& a) {
  PageValues values(desk);
  recreate_page(values, page_text, page_count, page_number, a);
}

void repagination(publish::Desk& desk, const StoredArticle& a) {
  PageValues values(desk);
  repagination(values, a);
}

std::string article_page_file_name(const std::string& file_name, long n, const std::string& ext) {
  return file_name + (n >= 2 ? "-" + std::to_string(n) : "") + "." + ext;
}

std::vector<std::string> stored_pages(PageValues& values, const Article& a) {
  // Markers are found in the normalised body, and pages cut at them carry that normalised text;
  // the other cuts use the body as stored.
  const std::string marked = tmpl::crul(a.body);
  long word_size = 0;
  if (marked.find("[qx:page") == std::string::npos && a.body.find("<TABLE") == std::string::npos)
    word_size = values.word_size();
  return split_pages(a.body, marked, false, word_size);
}

void repagination(PageValues& values, const StoredArticle& stored) {
  const Article& a = stored.article;
  publish::guarded(values.desk(), "repagination", [&] {
    const std::vector<std::string> pages = stored_pages(values, a);
    publish::DepRecord record = article_record(values.desk(), a);
    record.add({"article", a.news_id});
    for (size_t i = 0; i < pages.size(); ++i)
      recreate_page(values, pages[i], static_cast<long>(pages.size()), static_cast<long>(i + 1),
                    stored);
    record.save();
  });
}

void reupdatepageno(publish::Desk& desk, const std::string& category, long page_size) {
  publish::guarded(desk, "reupdatepageno", [&] {
    store::Database& db = desk.db();
    db.transaction([&] {
      // The category's lock: an add or move into it meanwhile would choose
      // its page from numbers this renumbering is about to change.
      store::lock_key(db, "category", category);
      // Read before any number changes, since `sub_pages_renumbered` is given the last page as it
      // was.
      const long last_before = publish::last_sub_page_of(db, category);
      // The keys and numbers are read first: an update of PageNo moves the
      // row in the index that such a read may be walking.
      std::vector<std::pair<Value, Value>> rows;
      for (store::Cursor c = store::articles::page_numbers(db, category); !c.eof(); c.next())
        rows.emplace_back(c.field(0), c.field(1));
      // With a `page_size` of 2, five articles get the pages 1, 1, 2, 2, 3: the page goes up after
      // each full one, for the next row.
      long page = 1, n = 0;
      bool renumbered = false;
      for (const auto& [id, stored] : rows) {
        ++n;
        // A row that has its number already is left as it is.
        if (!stored.is_integer() || stored.integer() != page) {
          // A number that is not stored as an integer, null included, is written anew too.
          store::articles::set_page_number(db, id, Value(page));
          renumbered = true;
        }
        // Tested inside the loop, so a category with no articles passes with a size of 0.
        if (page_size == 0) throw Failure(11, "Division by zero: PageSize of the category is 0");
        if (n % page_size == 0) ++page;
      }
      if (renumbered) publish::sub_pages_renumbered(db, category, last_before);
    });
  });
}

}  // namespace orvo::pages
