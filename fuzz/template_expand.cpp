// Tag normalisation and template expansion of any template text, on a site
// with three categories and a few articles in a real database. Normalising
// changes only the letter case of ASCII letters and, done twice, changes
// nothing more; expanding finishes on any text, as an index page, a
// sub-page and a topic's page. Each expansion is rolled back, so that every
// input meets the same database.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "property.h"
#include "store/connection_pool.h"
#include "template/normalise.h"
#include "template/template_fixture.h"

namespace {

using orvo::fuzz::expect;
using orvo::testing::Article;
using orvo::testing::TemplateSite;

// Articles of each category and kind that a list can pick.
class FuzzSite : public TemplateSite {
 public:
  FuzzSite() {
    add({.title = "news <b>one</b>", .content = "<IMG src=a.jpg> red", .pic_path = "p.jpg"});
    add({.chain = "3,17",
         .title = "sports",
         .date = "2005-03-02 10:00:00",
         .click = 9,
         .recommend = true,
         .rate = "5",
         .topic = 1});
    add({.chain = "3,17,42",
         .title = "football 中文标题",
         .date = "2004-12-31 23:59:59",
         .title_news = "True",
         .obj_url = "http://example.invalid/x"});
    add({.chain = "3", .title = "not approved", .approved = false});
    db().execute("INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath) VALUES (1, 'topic1')");
  }
};

// Pages may grow to 64 KB, not 16 MB: blocks that multiply the page reach
// the bound, and its refusal, as they would the real one, 256 times
// sooner.
constexpr size_t kFuzzPageText = 64u << 10;

orvo::tmpl::PageInputs page_of(long page, std::string next, std::string ascend, std::string chain) {
  orvo::tmpl::PageInputs inputs;
  inputs.max_text = kFuzzPageText;
  inputs.page = page;
  inputs.next_page = std::move(next);
  inputs.ascend_page = std::move(ascend);
  inputs.current_chain = std::move(chain);
  return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once per process; one connection serves every expansion.
  static FuzzSite site;
  static orvo::store::ConnectionPool pool(site.db_file(), 1);
  const std::string templ(reinterpret_cast<const char*>(data), size);

  const std::string once = orvo::tmpl::crul(templ);
  expect(once.size() == templ.size(), "normalising keeps the length");
  for (size_t i = 0; i < templ.size(); ++i)
    expect(orvo::text::lower(once[i]) == orvo::text::lower(templ[i]),
           "normalising changes letter case only");
  expect(orvo::tmpl::crul(once) == once, "normalising twice is normalising once");

  site.expand_undone(pool, templ, page_of(0, "1", "", "3"));
  site.expand_undone(pool, templ, page_of(2, "3", "1", "3,17"));
  orvo::tmpl::PageInputs topic = page_of(-1, "1", "", "");
  topic.own_topic = true;
  site.expand_undone(pool, templ, topic);
  return 0;
}
