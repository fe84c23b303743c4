// The Categories page's template preview: the template as typed, expanded
// with the site's articles as `orvopro render` expands it, in memory, with
// the page writers' failure lines in a banner above. Nothing is stored.
#include "console/categories/category_form.h"
#include "console/frame/pages.h"
#include "console/frame/render.h"
#include "console/frame/writer_desk.h"
#include "site/site_paths.h"
#include "store/categories.h"
#include "template/expand.h"

namespace orvo::console {

namespace {

// The chain of the stored category the form changes; "" for a new one.
std::string chain_of(store::Database& db, const CategoryForm& form) {
  if (form.id.empty() || !load_category(db, form.id)) return "";
  const std::string parent =
      store::categories::parent(db, std::stoll(form.id)).field("CategoryParent").text();
  return site::category_chain(parent.empty() ? "0" : parent, form.id);
}

}  // namespace

host::SiteAnswer category_preview_page(Frame& frame) {
  const Texts& t = frame.texts();
  if (frame.user()->purview != "Admin")
    return frame.page("message", frame.view(t("CatAdminOnly")), 403);
  const CategoryForm form = category_form_of(frame.fields());
  const std::string which = frame.fields().value("Preview");
  std::string templ = which == "NewsTemplet"              ? form.news_templet
                      : which == "CategorySubPageTemplet" ? form.subpage_templet
                                                          : form.index_templet;
  const std::string chain = chain_of(frame.db(), form);

  WriterDesk writer(frame, WriterDesk::Log::kNone);
  tmpl::PageInputs inputs;
  inputs.page = which == "CategorySubPageTemplet" ? 1 : 0;
  inputs.current_chain = chain;
  const std::string page = tmpl::crtemplet(writer.desk(), templ, inputs);

  View banner = frame.view("");
  banner.set("errors", writer.failures());
  host::SiteAnswer answer;
  // The banner first: the page is the author's HTML and may have no <body>.
  answer.body = render("preview_banner", banner) + page;
  // Shown, but with no script run and no form sent from this site's origin.
  answer.headers.emplace_back("Content-Security-Policy", "sandbox");
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return answer;
}

}  // namespace orvo::console
