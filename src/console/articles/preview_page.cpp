// The editor's preview: the article's first page as its category's article
// template writes it, built by the page writers into memory. Nothing is
// stored: no row, no file, no folder, no remote image fetched.
#include "base/date_text.h"
#include "base/text.h"
#include "console/frame/pages.h"
#include "console/frame/render.h"
#include "console/frame/writer_desk.h"
#include "news/writer_html.h"
#include "pages/article_extras.h"
#include "pages/article_pages.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/categories.h"
#include "store/settings.h"
#include "template/normalise.h"

namespace orvo::console {

namespace {

struct Leaf {
  std::string templet;  // normalised
  long word_size = 0;
};

Leaf leaf_of(store::Database& db, const std::string& id) {
  Leaf leaf;
  leaf.templet = tmpl::crul(store::categories::news_template(db, id).field("NewsTemplet").text());
  store::Cursor config = store::settings::word_size(db);
  leaf.word_size = config.eof() ? 0 : static_cast<long>(config.field("WordSize").integer());
  return leaf;
}

// The body as the article would store it (without fetching remote images).
std::string body_of(const ArticleForm& f) {
  return tmpl::crul(f.content);
}

// `text` right after the first start tag `name` ("head", "body"), else at the start.
std::string insert_after_tag(const std::string& page, std::string_view name,
                             const std::string& text) {
  const std::string lower = text::to_lower(page);
  const std::string open = "<" + std::string(name);
  for (size_t at = lower.find(open); at != std::string::npos; at = lower.find(open, at + 1)) {
    const size_t after = at + open.size();
    if (after < lower.size() && lower[after] != '>' && lower[after] != ' ' &&
        lower[after] != '\t' && lower[after] != '\r' && lower[after] != '\n')
      continue;  // "<header" is not "<head"
    const size_t end = page.find('>', after);
    if (end == std::string::npos) break;
    return page.substr(0, end + 1) + text + page.substr(end + 1);
  }
  return text + page;
}

host::SiteAnswer preview_answer(std::string page) {
  host::SiteAnswer answer;
  answer.body = std::move(page);
  // The body is the author's HTML: shown, but with no script run and no
  // form sent from this site's origin.
  answer.headers.emplace_back("Content-Security-Policy", "sandbox");
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return answer;
}

// The article as the form would publish it now.
pages::Article article_of(const ArticleForm& form, const std::vector<std::string>& chain,
                          const site::CategoryFolder& folder, const Leaf& leaf,
                          const LocalTime& now) {
  pages::Article a;
  a.title = std::string(text::trim(form.title));
  a.short_title = std::string(text::trim(form.subtitle));
  a.keywords = std::string(text::trim(form.keywords));
  a.source = std::string(text::trim(form.source));
  a.author = std::string(text::trim(form.author));
  a.editor = std::string(text::trim(form.editor));
  // An empty date means now; one that is no date is reported by the page writer.
  const auto date = parse_date_text(text::trim(form.date));
  a.date = text::trim(form.date).empty() ? general_date(now)
           : date                        ? general_date(date->time)
                                         : form.date;
  const bool named =
      form.modify && site::plain_name(form.file_name) && site::plain_name(form.date_path);
  a.file_name = named ? form.file_name : site::file_name(now);
  a.date_path = named ? form.date_path : site::date_path(now);
  a.chain = chain;
  a.folder_path = folder.path;
  a.templet = leaf.templet;
  a.body = body_of(form);
  // A change shows its own row's id; a new article names none.
  if (form.modify) a.news_id = form.news_id;
  return a;
}

// The body's pages as publishing cuts them; one page when the cut by size
// has no size to go by.
std::vector<std::string> pages_of(const std::string& body, bool no_paging, long word_size) {
  const bool by_size = !no_paging && body.find("[qx:page") == std::string::npos &&
                       body.find("<TABLE") == std::string::npos;
  if (by_size && word_size <= 0) return {body};
  return pages::split_pages(body, body, no_paging, word_size);
}

}  // namespace

host::SiteAnswer preview_page(Frame& frame) {
  const ArticleForm form = posted_article_form(frame.fields());
  store::Database& db = frame.db();
  const std::vector<std::string> chain = site::split_chain(form.chain);
  if (form.chain.empty() || !site::real_chain(db, form.chain) || !site::plain_folder(db, chain)) {
    View view = frame.view(frame.texts()("Preview"));
    view.set("problem", frame.texts()("PreviewNoCategory"));
    return frame.page("message", view, 400);
  }
  const site::CategoryFolder folder = site::category_folder(db, chain);
  const Leaf leaf = leaf_of(db, chain.back());
  WriterDesk writer(frame, WriterDesk::Log::kNone);
  pages::Article a = article_of(form, chain, folder, leaf, frame.clock().now());
  // Shown as it would be stored.
  if (!frame.user() || !news::holds_unfiltered(frame.user()->purview, frame.user()->system_set))
    news::clean_article_html(a, news::iframe_hosts(db));
  const std::vector<std::string> pages = pages_of(a.body, form.not_page, leaf.word_size);
  std::string page =
      pages::crht(writer.desk(), a, a.templet, pages::urlname(writer.desk(), pages.front()),
                  static_cast<long>(pages.size()), 1, folder.ext);
  // Relative addresses of the page resolve as they will in its folder.
  const std::string base = frame.site_url() + folder.url + a.date_path + "/";
  page = insert_after_tag(page, "head", "<base href=\"" + text::escape_html(base) + "\">");
  View banner = frame.view("");
  banner.set("errors", writer.failures());
  return preview_answer(insert_after_tag(page, "body", render("preview_banner", banner)));
}

}  // namespace orvo::console
