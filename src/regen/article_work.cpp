/*
 * Reads a category into a Turn, makes a Job of each article row, and writes that article's pages
 * with progress lines. The order matters: `read_turn` comes first, the caller then sets the folder
 * path, and only then are jobs made, since each job copies the path. `write_article` takes its
 * desk from the PageValues it is given and only reads the turn, so several workers can share one
 * Turn as long as it outlives their jobs.
 */
#include "regen/article_work.h"

#include <cstdio>

#include "base/escape.h"
#include "base/text.h"
#include "pages/article_pages.h"
#include "pages/review_pages.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "template/normalise.h"

namespace orvo::regen {

namespace {

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Takes its own copy, so only the title in the progress line loses its quotes, not the article's.
std::string without_quotes(std::string s) {
  std::erase(s, '\'');
  std::erase(s, '"');
  return s;
}

// One article done: the bar, then the article's line with `key`.
void article_line(pages::PageValues& v, const char* key, const std::string& title, long counter,
                  long total) {
  publish::Output& out = v.desk().out();
  const auto line = [&](const std::string& s) { out.write(s + "\r\n"); };
  out.flush();
  // The bar is 400 wide: counter 50 of 200 gives width 100.00000 here and 25.0000 percent below.
  // The factor 400.0 keeps the division from being one of whole numbers.
  line("<script>img2.width=" + fixed(400.0 * counter / total, 5) + ";");
  line("txt2.innerHTML=\"" + v.text("NewsSave_Ref_1") + std::to_string(total) + "<br>" +
       v.text(key) + shown_in_script(without_quotes(title)) + "<br>" +
       v.text("NewsSave_Specialty_CurrentTotal") + " " + fixed(100.0 * counter / total, 4) +
       "\" ;");
  line("</script>");
  out.flush();
}

}  // namespace

// HTML first, then the string literal: the browser undoes them the other way round, reading the
// literal before innerHTML parses the result.
std::string shown_in_script(const std::string& name) {
  return text::escape_js_string(text::escape_html(name));
}

Turn read_turn(publish::Desk& desk, const std::string& id) {
  store::Cursor row = store::categories::whole_row(desk.db(), id);
  Turn t;
  // The chain stays as text for the queries by category; its split form serves the folders and the
  // articles.
  t.category.chain = site::category_chain(row.field("CategoryParent").text(), id);
  t.ids = site::split_chain(t.category.chain);
  t.category.ext = row.field("FileExt").text();
  t.page_size = static_cast<long>(row.field("PageSize").integer());
  t.name = row.field("CategoryName").text();
  t.category.index_templet = row.field("CategoryIndexTemplet").text();
  t.category.sub_templet = row.field("CategorySubPageTemplet").text();
  t.category.category_path = row.field("CategoryPath").text();
  // Normalised once per turn; `job_of_row` copies the result into each article.
  t.templet = tmpl::crul(row.field("NewsTemplet").text());
  return t;
}

void write_article(pages::PageValues& v, const Turn& t, const std::string& types, const Job& job) {
  publish::Desk& desk = v.desk();
  const pages::Article& a = job.article;
  // `types` is a set of characters: "15" and "51" both write the pages first, then the review
  // page.
  if (types.find('1') != std::string::npos) {
    pages::repagination(v, {a, t.category.ext, true});
    article_line(v, "NewsSave_Ref_2", a.title, job.counter, job.total);
  }
  if (types.find('5') != std::string::npos) {
    // A stored date folder that is not a plain name is reported, and no folder made for it.
    if (!publish::guarded(desk, "recreatereview", [&] { site::checked(a.date_path, "DatePath"); }))
      return;
    // Reached only with a date folder that passed the check; after a failed one the pages written
    // above stay, but no review line follows. The two parts are joined as plain text, so a
    // separator between them must already be in one of them.
    const auto folder = v.site_root() / (t.category.folder_path + a.date_path);
    if (!desk.files().folder_exists(folder)) desk.files().create_folder(folder);
    pages::recreatereview(v, 1, t.category.folder_path, t.category.ext, a.date_path, a.file_name,
                          a.title, a.news_id, a.row_version);
    // The same counter as above, so an article with both kinds moves the bar once.
    article_line(v, "NewsSave_Ref_7", a.title, job.counter, job.total);
  }
}

// The chain, folder and template come from the turn, not from the row.
Job job_of_row(const store::Cursor& row, const Turn& t, long counter, long total) {
  Job job{pages::article_of_row(row), counter, total};
  job.article.chain = t.ids;
  job.article.folder_path = t.category.folder_path;
  job.article.templet = t.templet;
  return job;
}

std::optional<Job> job_of_id(publish::Desk& desk, const Turn& t, std::int64_t news_id, long counter,
                             long total) {
  const store::Cursor row = store::articles::job(desk.db(), news_id);
  // An article can be deleted after its id was listed; this is tested before any field is read.
  if (row.eof()) return std::nullopt;
  return job_of_row(row, t, counter, total);
}

}  // namespace orvo::regen
