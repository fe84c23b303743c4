// A site with the categories news (3) and sports (17, below news), article
// and review settings, and a request context to run the page writers in.
#pragma once

#include <memory>
#include <string>

#include "front/context.h"
#include "pages/article_pages.h"
#include "support/site_fixture.h"

namespace orvo::testing {

class PageSite : public SiteFixture {
 public:
  PageSite();

  // A context for one request with these fields; its response collects error lines.
  struct Page {
    std::unique_ptr<RequestRun> run;
    std::unique_ptr<front::Context> ctx;
    const std::string& errors() const { return run->response.body(); }
    publish::Desk& desk() const { return ctx->desk(); }
  };
  Page page(host::FieldList query = {{"CategoryID", "3,17"}});

  // A sports article with this body and template.
  static pages::Article article(const std::string& body, const std::string& templ);

  // Adds an approved article; returns its NewsID.
  long add_news(const std::string& title, const std::string& keyword, const std::string& date,
                const std::string& chain = "3,17", bool approved = true,
                const std::string& file = "101010");
};

}  // namespace orvo::testing
