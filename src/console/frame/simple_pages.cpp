// The pages that only show: the event log, the regeneration form, and the
// login form.
#include "console/frame/category_tree.h"
#include "console/frame/event_marks.h"
#include "console/frame/page_links.h"
#include "console/frame/pages.h"
#include "console/frame/render.h"
#include "store/database.h"

namespace orvo::console {

namespace {

constexpr long kEventsPerPage = 100;

}  // namespace

host::SiteAnswer events_page(Frame& frame) {
  long page = 1;
  try {
    // `stol` reads leading digits, so "3x" asks for page 3; an empty or out-of-range value throws
    // and leaves page 1.
    page = std::stol(frame.fields().value("Page"));
  } catch (const std::exception&) {
    // No number or a bad one: the newest page.
  }
  // The summary and the links below use the page number that comes back in `result`, not the one
  // asked for.
  const EventPage result = read_event_page(frame.db(), frame.setup().event_log, frame.user()->name,
                                           page, kEventsPerPage);
  View items = View::list();
  // Counts the new entries among the lines of this page only: 100 lines with 7 new ones put "100"
  // and "7" into the summary, while the total goes into `page_summary`.
  long fresh = 0;
  for (const EventLine& line : result.lines) {
    fresh += line.is_new ? 1 : 0;
    // Every entry of the log is a failure the error handler recorded.
    items.add(View()
                  .set("text", line.text)
                  .set("new", line.is_new)
                  .set("error", true)
                  .set("has_server", !line.server.empty())
                  .set("server", line.server));
  }
  const Texts& t = frame.texts();
  View view = frame.view(t("EventsTitle"));
  view.set("lines", items)
      .set("has_lines", !result.lines.empty())
      .set("summary",
           t.format("EventsSummary", {std::to_string(result.lines.size()), std::to_string(fresh)}))
      .set("page_summary",
           t.format("EventsPage", {std::to_string(result.page), std::to_string(result.pages),
                                   std::to_string(result.total)}))
      .set("has_pages", result.pages > 1)
      .set("pages", page_links(result.page, result.pages, "/admin/base/Events.asp?Page="));
  return frame.page("events", view);
}

host::SiteAnswer regen_page(Frame& frame) {
  // The field may hold a category's id or its chain; the node matching either is preselected, and
  // a value that matches none leaves the whole list unselected.
  const std::string chosen = frame.fields().value("CategoryID");
  View categories = View::list();
  for (const CategoryNode& node : category_tree(frame.db()))
    categories.add(View()
                       .set("id", node.id)
                       .set("name", node.name)
                       .set("depth", node.depth)
                       .set("selected", node.id == chosen || node.chain == chosen));
  // The digit also forms the key of the label, so "5" reads the text "Type5"; a kind added here
  // needs a text of that name.
  View types = View::list();
  // Every kind the run knows, in the order it writes them.
  for (const char* digit : {"1", "5", "2", "3", "4"})
    types.add(View()
                  .set("digit", digit)
                  .set("label", frame.texts()(std::string("Type") + digit))
                  .set("checked", true));
  View view = frame.view(frame.texts()("RefTitle"));
  view.set("categories", categories).set("types", types);
  return frame.page("regen", view);
}

// Runs before anyone is logged in, so there is no `Frame` to supply the common values: language,
// texts, page name and site address are set by hand below.
std::string login_form(const ConsoleSetup& setup, const host::LoginState& state) {
  std::string language = "en";
  try {
    // The connection is a temporary that lasts for this statement only. If connecting or reading
    // fails, the assignment never happens and "en" stays.
    language = site_language(*connect(setup));
  } catch (const std::exception&) {
    // The form still shows, in English; the login itself reports the database.
  }
  // The language serves twice: as the last part of the file's path and as the language given to
  // `Texts`.
  const Texts texts(setup.site_root / "admin" / "language" / language, language);
  std::string problem;
  // `kNone` leaves `problem` empty, which a template section treats as absent. For `kTooMany`, a
  // wait of 30 seconds puts "30" in place of "%1".
  switch (state.notice) {
    case host::LoginState::Notice::kWrong:
      problem = texts("LoginWrong");
      break;
    case host::LoginState::Notice::kTooMany:
      problem = texts.format("LoginTooMany", {std::to_string(state.wait_seconds)});
      break;
    case host::LoginState::Notice::kUnreadable:
      problem = texts("LoginUnreadable");
      break;
    case host::LoginState::Notice::kNone:
      break;
  }
  View view;
  view.set("lang", language)
      .set("title", texts("LoginTitle"))
      .set("t", texts.view())
      .set("page", "login")
      .set("site_url", "/")
      .set("problem", problem)
      .set("return_to", state.return_to);
  return render("login", view);
}

}  // namespace orvo::console
