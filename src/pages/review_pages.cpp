/*
 * Builds an article's review pages from a tagged template and writes them to disk. createreview
 * writes page 1 without reviews through crreview; recreatereview writes a given page with the
 * stored reviews through recrreview. Both open a dependency record, build the text, ask a
 * PageCheck whether that worked, write the file and save the record last. The builders keep their
 * result outside the guarded lambda, so what was assigned before a failing step can still be
 * returned.
 */
#include "pages/review_pages.h"

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "pages/article_files.h"
#include "pages/article_pages.h"
#include "pages/date_tags.h"
#include "publish/dep_record.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/review_pages_queries.h"
#include "store/settings.h"
#include "template/normalise.h"

namespace orvo::pages {

namespace {

using store::Value;

// Every occurrence of `tag`, in any letter case.
std::string ireplace(const std::string& text, std::string_view tag, const std::string& by) {
  return tmpl::repchar(text, tag, by);
}

struct Block {
  std::string text;   // the whole block, "" when there is none
  std::string inner;  // the item template
};

// From the first `open` through the end of the first `close` after it.
Block find_block(const std::string& text, std::string_view open, std::string_view close,
                 bool ignore_case) {
  // The search runs on lowered copies but the block is cut from `text` at the same offsets, so
  // to_lower must keep the byte length.
  const std::string haystack = ignore_case ? text::to_lower(text) : text;
  const std::string o = ignore_case ? text::to_lower(open) : std::string(open);
  const std::string c = ignore_case ? text::to_lower(close) : std::string(close);
  Block block;
  const size_t start = haystack.find(o);
  if (start == std::string::npos) return block;
  const size_t end = haystack.find(c, start);
  if (end == std::string::npos) return block;
  block.text = text.substr(start, end + c.size() - start);
  // The item template starts after the first "]", so the opening tag may carry attributes: in
  // "[qx:loop n=5]X[/qx:loop]" that "]" is at 12, inner is 13, end is 14, and the item is "X". If
  // the opening tag lacks its own "]", the one found belongs to the closing tag, inner passes end
  // and the item stays "".
  const size_t inner = haystack.find(']', start) + 1;
  if (inner <= end) block.inner = text.substr(inner, end - inner);
  return block;
}

// last_page comes from the stored page numbers, not from total divided by a page size.
struct ShownReviews {
  long long total = 0;
  long last_page = 1;
};

// The review writers keep a page for each number up to the highest one of
// the shown reviews, and page 1 also when there are none.
ShownReviews shown_reviews(store::Database& db, const std::string& news_id) {
  store::Cursor row = store::review_pages_queries::shown_count(db, news_id);
  ShownReviews shown;
  shown.total = row.field(0).integer();
  if (!row.field(1).is_null()) shown.last_page = static_cast<long>(row.field(1).integer());
  return shown;
}

std::string review_trailer(publish::Desk& desk) {
  return "<!--Published Date:" + general_date(desk.clock().now()) + "   Power by " +
         kProductCredit + "-->";
}

// The record of a review page, which shows its article's title and its
// review count; an article not found records nothing.
publish::DepRecord review_record(publish::Desk& desk, const std::string& news_id, long page) {
  const std::optional<long long> id = text::parse_integer(news_id);
  // An id that does not parse gives a key with 0, but the flag is then false, so 0 is not recorded
  // as an article.
  return publish::DepRecord(desk, publish::PageKey::review(id.value_or(0), page), id.has_value());
}

}  // namespace

std::string crreview(publish::Desk& desk, const std::string& templ, const std::string& title,
                     const std::string& news_id, const std::string& file_name,
                     const std::string& ext) {
  std::string text;
  publish::guarded(desk, "crreview", [&] {
    if (templ.empty()) return;
    text = tmpl::crul(templ);
    // Only the lower-case tag is looked for in the text crul returns; recrreview takes the
    // template as it is and matches any case.
    const Block loop = find_block(text, "[qx:loop", "[/qx:loop]", false);
    const ReviewForm review = review_form(text, desk.root_url(), news_id);
    text = text::replace_all(text, "[qx:allreviewcount]", "0");
    // The test keeps an empty search string away from replace_all when the template has no form
    // block.
    if (!review.block.empty()) text = text::replace_all(text, review.block, review.form);
    if (!loop.text.empty()) text = text::replace_all(text, loop.text, "");
    text = text::replace_all(text, "[qx:title]", title);
    text = text::replace_all(text, "[qx:newspath]", file_name + "." + ext);
    // Page 1 is the only page here, so next and previous both lead to it: file name "12" with
    // "htm" gives "qx-12-1.htm". This must match review_page_file_name.
    const std::string first = "qx-" + file_name + "-1." + ext;
    text = text::replace_all(text, "[qx:nextpage]", first);
    text = text::replace_all(text, "[qx:ascendpage]", first);
  });
  return text;
}

void createreview(publish::Desk& desk, const Article& a, const std::string& ext,
                  const std::string& title) {
  const std::string& file_name = a.file_name;
  publish::guarded(desk, "createreview", [&] {
    const auto file = desk.site_root() / (a.folder_path + site::checked(a.date_path, "DatePath")) /
                      review_page_file_name(site::checked(file_name, "FileName"), 1,
                                            site::checked(ext, "FileExt"));
    const std::string templ =
        store::settings::review_template(desk.db()).field("ReviewTemplet").text();
    // The article just stored names its own row and version; otherwise the
    // row is looked up.
    const bool own = !a.news_id.empty();
    const std::string id = own ? a.news_id
                               : store::articles::newest_id_by_title(desk.db(), title, file_name)
                                     .field("NewsID")
                                     .text();
    publish::DepRecord record = review_record(desk, id, 1);
    record.add({"article", id});
    // The "0" is the review count this page shows, the same number crreview puts in for the count
    // tag; recrreview adds its entry with the real total.
    record.add({"reviews", id, "0"});
    // Made before the page is built and asked right after, so it covers the work in between. If
    // the page was not built, the return leaves the file and its record as they were.
    const publish::PageCheck check(desk);
    const std::string page = crreview(desk, templ, title, id, file_name, ext);
    if (!check.built()) return;
    // The row version goes only with the article's own id. An id found by title gets "", which
    // sets no condition on the version.
    write_article_file(desk, {id, a.folder_path, a.date_path, file_name, own ? a.row_version : ""},
                       file, site::trailer_line(desk.clock().now(), desk.server_name()), page);
    // A throw from the write skips this, so no record is saved for a page that was not written.
    record.save();
  });
}

std::string recrreview(publish::Desk& desk, const std::string& templ, const ReviewPage& p) {
  std::string result;
  publish::guarded(desk, "recrreview", [&] {
    if (templ.empty()) return;
    const Block loop = find_block(templ, "[QX:Loop", "[/QX:Loop]", true);
    const ShownReviews shown = shown_reviews(desk.db(), p.news_id);
    // The total is known only here, so this function adds the entry itself; deps() may be null,
    // and then nothing is noted.
    if (auto* deps = desk.deps())
      deps->push_back({"reviews", p.news_id, std::to_string(shown.total)});
    store::Cursor reviews =
        store::review_pages_queries::page_reviews(desk.db(), Value(p.page), p.news_id);
    std::string list;
    // The query is given the page number but not the page size, so per_page is a cap: with 10, an
    // eleventh row is left out, and with 0 the list stays empty.
    for (long n = 0; n < p.per_page && !reviews.eof(); ++n, reviews.next()) {
      const auto field = [&](const char* name) {
        const Value v = reviews.field(name);
        // A null column throws instead of showing as a blank. One such row among ten stops the
        // whole page, since the list is used only after the loop.
        if (v.is_null()) throw Failure(94, std::string("Invalid use of Null: Review.") + name);
        return v.text();
      };
      std::string item =
          ireplace(loop.inner, "[QX:ReviewName]", text::escape_html(field("ReviewName")));
      item = ireplace(item, "[QX:ReviewIP]", text::escape_html(field("IP")));
      item = ireplace(item, "[QX:Content]", text::escape_html(field("ReviewContent")));
      // InputDate is read as text and must parse before the date tags can be filled; an unreadable
      // one stops the page as a null does.
      const auto date = parse_date_text(field("InputDate"));
      if (!date) throw Failure(failure_number::kTypeMismatch, "Type mismatch: review date");
      item = fill_date_tags(item, date->time, true);
      list += item;
    }
    const ReviewForm review = review_form(templ, p.root_url, p.news_id, true);
    std::string text = ireplace(templ, "[QX:AllReviewCount]", std::to_string(shown.total));
    // A failure above this line returns ""; one below it returns the template with only the count
    // filled in. The full text replaces it at the end.
    result = text;
    if (!review.block.empty()) text = ireplace(text, review.block, review.form);
    if (!loop.text.empty()) text = ireplace(text, loop.text, list);
    text = ireplace(text, "[QX:Title]", p.title);
    text = ireplace(text, "[QX:Newspath]", p.article_address);
    // With file name "12", "htm" and last_page 3, page 2 leads on to "qx-12-3.htm" and back to
    // "qx-12-1.htm".
    const std::string prefix = "qx-" + p.file_name + "-";
    // The last page leads to itself, as a new article's only page does.
    text = ireplace(
        text, "[QX:NextPage]",
        prefix + std::to_string(p.page < shown.last_page ? p.page + 1 : p.page) + "." + p.ext);
    text = ireplace(text, "[QX:AscendPage]",
                    prefix + std::to_string(p.page > 1 ? p.page - 1 : 1) + "." + p.ext);
    result = std::move(text);
  });
  return result;
}

std::string review_page_file_name(const std::string& file_name, long page, const std::string& ext) {
  return "qx-" + file_name + "-" + std::to_string(page) + "." + ext;
}

void recreatereview(publish::Desk& desk, long page, const std::string& folder_path,
                    const std::string& ext, const std::string& date_path,
                    const std::string& file_name, const std::string& title,
                    const std::string& news_id, const std::string& row_version) {
  // These values live for this one call, so the settings are read afresh; a run over many pages
  // should pass its own PageValues to the other overload.
  PageValues values(desk);
  recreatereview(values, page, folder_path, ext, date_path, file_name, title, news_id, row_version);
}

void recreatereview(PageValues& values, long page, const std::string& folder_path,
                    const std::string& ext, const std::string& date_path,
                    const std::string& file_name, const std::string& title,
                    const std::string& news_id, const std::string& row_version) {
  publish::Desk& desk = values.desk();
  publish::guarded(desk, "recreatereview", [&] {
    const PageValues::ReviewSettings& config = values.review_settings();
    const std::string& root_url = values.root_url();
    // The folder goes into a web address as well as a file path, so "a\b\" becomes "a/b/". It must
    // end in a slash, because date_path is joined on directly: "a/b/" and "d1" give "a/b/d1".
    const std::string folders = text::replace_all(folder_path, "\\", "/");
    const std::string address = root_url + folders + date_path + "/" + file_name + "." + ext;
    const auto file = values.site_root() / (folders + site::checked(date_path, "DatePath")) /
                      review_page_file_name(site::checked(file_name, "FileName"), page,
                                            site::checked(ext, "FileExt"));
    // Opened before recrreview runs, because that call adds the review count through desk.deps();
    // only the article's entry is added here.
    publish::DepRecord record = review_record(desk, news_id, page);
    record.add({"article", news_id});
    const publish::PageCheck check(desk);
    const std::string text =
        recrreview(desk, config.templet,
                   {address, title, config.per_page, news_id, page, root_url, ext, file_name});
    if (!check.built()) return;
    write_article_file(desk, {news_id, folders, date_path, file_name, row_version}, file,
                       review_trailer(desk), text);
    record.save();
  });
}

}  // namespace orvo::pages
