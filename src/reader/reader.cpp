/*
 * Maps each public script's path to a function that builds a fresh `ScriptRun` per request and
 * passes it to the script's body. Setup and recent visits are shared by pointer, so they live as
 * long as the page functions do.
 */
#include "reader/reader.h"

#include <memory>

#include "base/text.h"
#include "reader/counters.h"
#include "reader/review_post.h"
#include "reader/search_page.h"

namespace orvo::reader {

namespace {

using Script = std::function<host::SiteAnswer(ScriptRun&)>;

host::SitePage script(std::shared_ptr<const ReaderSetup> setup, Script body) {
  return [setup = std::move(setup), body = std::move(body)](const host::SiteRequest& request) {
    ScriptRun run(*setup, request);
    return body(run);
  };
}

}  // namespace

std::map<std::string, host::SitePage> reader_pages(const ReaderSetup& setup) {
  const auto shared = std::make_shared<const ReaderSetup>(setup);
  // Views of the last minute, for as long as the server runs.
  const auto visits = std::make_shared<RecentVisits>();
  std::map<std::string, host::SitePage> pages;
  const auto add = [&](const char* path, Script body) {
    // Keys are stored in lower case, "/ClickCount.asp" as "/clickcount.asp", so a lookup must
    // lower the requested path too.
    pages[text::to_lower(path)] = script(shared, std::move(body));
  };
  add("/add-review.asp", add_review);
  add("/ClickCount.asp", [visits](ScriptRun& run) { return click_count(run, *visits); });
  add("/ReviewCount.asp", review_count);
  add("/search.asp", search_page);
  return pages;
}

}  // namespace orvo::reader
