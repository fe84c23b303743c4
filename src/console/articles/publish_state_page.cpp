// /admin/news/PublishState.asp?NewsID=N: the article's state on the public
// site as JSON (console/articles/publish_state.h), for the script of the
// list and the editor. Anyone who may see the list may ask.
#include "base/json_text.h"
#include "console/articles/publish_state.h"
#include "console/frame/links.h"
#include "console/frame/pages.h"
#include "console/frame/record_id.h"
#include "store/articles.h"

namespace orvo::console {

namespace {

host::SiteAnswer refused(int status, const std::string& why) {
  return json_answer(status, "{\"error\":" + text::json_string(why) + "}");
}

}  // namespace

host::SiteAnswer publish_state_page(Frame& frame) {
  const std::string news_id = frame.fields().value("NewsID");
  if (!whole_id(news_id)) return refused(400, frame.texts().format("NoSuchArticle", {news_id}));
  const std::int64_t id = std::stoll(news_id);
  store::Cursor place = store::articles::place(frame.db(), id);
  if (place.eof()) return refused(404, frame.texts().format("NoSuchArticle", {news_id}));
  const std::string address =
      public_article_url(frame.db(), frame.site_url(), place.field("CategoryID").text(),
                         place.field("DatePath").text(), place.field("FileName").text());
  return json_answer(200, publish_state_json(store::publish_marks::state(frame.db(), id), address));
}

}  // namespace orvo::console
