// The editor's preview: the article's first page as its category's article
// template writes it, built by the page writers into memory. Nothing is
// stored: no row, no file, no folder, no remote image fetched.
#include "base/date_text.h"
#include "base/text.h"
#include "console/pages.h"
#include "console/render.h"
#include "front/context.h"
#include "host/local_server.h"
#include "host/memory_host.h"
#include "host/request_fields.h"
#include "pages/article_extras.h"
#include "pages/article_pages.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "template/normalise.h"

namespace orvo::console {

namespace {

// Given to the page writers as PATH_INFO in place of the preview's own address.
constexpr const char* kEnginePage = "/admin/news/NewsSave.asp";

// What the preview needs from the database besides the form: the template of the chain's last
// category and the site-wide page size.
struct Leaf {
  std::string templet;  // normalised
  long word_size = 0;
};

// `id` should name an existing category, as its row is read without an eof test; preview_page
// calls this only once the chain has passed its checks. A missing Config row is allowed for and
// gives a size of 0.
Leaf leaf_of(store::Database& db, const std::string& id) {
  Leaf leaf;
  leaf.templet =
      tmpl::crul(db.query("SELECT NewsTemplet FROM Category WHERE CategoryID = ? LIMIT 1", {id})
                     .field("NewsTemplet")
                     .text());
  store::Cursor config = db.query("SELECT WordSize FROM Config LIMIT 1");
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
  // Tags are searched in the lowered copy but the text is cut from `page`, so this relies on both
  // having the same length.
  const std::string lower = text::to_lower(page);
  const std::string open = "<" + std::string(name);
  for (size_t at = lower.find(open); at != std::string::npos; at = lower.find(open, at + 1)) {
    const size_t after = at + open.size();
    if (after < lower.size() && lower[after] != '>' && lower[after] != ' ' &&
        lower[after] != '\t' && lower[after] != '\r' && lower[after] != '\n')
      continue;  // "<header" is not "<head"
    // In "<html><head><title>" the tag starts at 6 and its '>' is at 11, so the text goes in at
    // 12. A tag that is never closed counts as not found.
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

}  // namespace

// Checks the category chain, fills an article context from the form, lets the page writers build
// page 1, then adds a base address and a banner to the result. The host objects the writers work
// with are local and end with the call.
host::SiteAnswer preview_page(Frame& frame) {
  const ArticleForm form = posted_article_form(frame.fields());
  store::Database& db = frame.db();
  const std::vector<std::string> chain = site::split_chain(form.chain);
  // These checks must come before leaf_of, which takes chain.back(), and before the folder is used
  // in an address.
  if (form.chain.empty() || !site::real_chain(db, form.chain) || !site::plain_folder(db, chain)) {
    View view = frame.view(frame.texts()("Preview"));
    view.set("problem", frame.texts()("PreviewNoCategory"));
    return frame.page("message", view, 400);
  }
  const site::CategoryFolder folder = site::category_folder(db, chain);
  const Leaf leaf = leaf_of(db, chain.back());
  const LocalTime now = frame.clock().now();

  // NewsID is passed only when an existing article is being changed; for a new one it is blank.
  host::FieldRequest request(
      {}, {{"NewsID", form.modify ? form.news_id : ""}},
      {{"SERVER_NAME", frame.fields().server_variable("SERVER_NAME")}, {"PATH_INFO", kEnginePage}});
  host::LocalServer server(frame.setup().site_root / "admin" / "news", frame.setup().site_root);
  // Collects what the writers print as errors; it is read after crht has run and shown below the
  // banner.
  host::MemoryResponse errors;
  host::MemorySession session;
  store::MemoryEventLog log;
  front::Context ctx(host::ObjectContext{&server, &session, &request, &errors, &log, &frame.clock(),
                                         &frame.setup().settings});
  // The context gets a connection of its own to the same database file, apart from frame.db().
  ctx.database = store::Database::open(frame.setup().db_file);
  ctx.language = frame.language();

  front::Context::Article& a = ctx.article;
  a.title = std::string(text::trim(form.title));
  a.short_title = std::string(text::trim(form.subtitle));
  a.keywords = std::string(text::trim(form.keywords));
  a.source = std::string(text::trim(form.source));
  a.author = std::string(text::trim(form.author));
  a.editor = std::string(text::trim(form.editor));
  const auto date = parse_date_text(text::trim(form.date));
  // An empty date becomes the current time, a readable one is put in the general format, and any
  // other text is shown as typed.
  a.date = text::trim(form.date).empty() ? general_date(now)
           : date                        ? general_date(date->time)
                                         : form.date;
  // The posted names end up in the page and its base address, so they are used only if both are
  // plain names; otherwise, as for a new article, names are made from the current time.
  const bool named =
      form.modify && site::plain_name(form.file_name) && site::plain_name(form.date_path);
  a.file_name = named ? form.file_name : site::file_name(now);
  a.date_path = named ? form.date_path : site::date_path(now);
  a.chain = chain;
  a.folder_path = folder.path;
  a.templet = leaf.templet;
  a.body = body_of(form);

  // Size decides the split only if the form allows pages and the body has neither a page marker
  // nor a table. The search is case-sensitive and runs on the body as crul left it.
  const bool split_by_size = !form.not_page && a.body.find("[qx:page") == std::string::npos &&
                             a.body.find("<TABLE") == std::string::npos;
  std::vector<std::string> pages{a.body};
  // When only size could split the body but no positive size is set, split_pages is skipped and
  // the body stays one page.
  if (!split_by_size || leaf.word_size > 0)
    pages = pages::split_pages(a.body, a.body, form.not_page, leaf.word_size);
  // Only the first part is written, but the number of parts is passed along with page number 1.
  std::string page =
      pages::crht(ctx, a.templet, pages::urlname(ctx, pages.front()),
                  static_cast<long>(pages.size()), 1, a.file_name, a.chain, folder.ext);
  // Relative addresses of the page resolve as they will in its folder.
  const std::string base = frame.site_url() + folder.url + a.date_path + "/";
  // Put directly after the head tag so that it comes before any relative address in the template's
  // head.
  page = insert_after_tag(page, "head", "<base href=\"" + text::escape_html(base) + "\">");
  std::string banner =
      "<p style=\"background:#fff4e0;border:1px solid #d9a441;padding:6px;"
      "margin:0;font:14px sans-serif\">" +
      text::escape_html(frame.texts()("PreviewBanner")) + "</p>";
  // Escaped, so that markup in an error message shows as text and does not become part of the
  // page.
  if (!errors.body().empty())
    banner += "<pre style=\"background:#fbeaea;padding:6px;margin:0\">" +
              text::escape_html(errors.body()) + "</pre>";
  return preview_answer(insert_after_tag(page, "body", banner));
}

}  // namespace orvo::console
