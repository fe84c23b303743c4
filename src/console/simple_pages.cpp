// The pages that only show: the event log, the topics notice, the
// regeneration form, and the login form.
#include "console/category_tree.h"
#include "console/event_marks.h"
#include "console/pages.h"
#include "console/render.h"
#include "store/database.h"

namespace orvo::console {

namespace {

constexpr size_t kEventLines = 200;

}  // namespace

host::SiteAnswer events_page(Frame& frame) {
  const std::vector<EventLine> lines =
      read_event_lines(frame.db(), frame.setup().event_log, frame.user()->name, kEventLines);
  View items = View::list();
  // Counts only among the lines read above, so the summary never reports more new lines than it
  // shows.
  long fresh = 0;
  for (const EventLine& line : lines) {
    fresh += line.is_new ? 1 : 0;
    items.add(View().set("text", line.text).set("new", line.is_new));
  }
  View view = frame.view(frame.texts()("EventsTitle"));
  view.set("lines", items)
      .set("has_lines", !lines.empty())
      .set("summary", frame.texts().format("EventsSummary",
                                           {std::to_string(lines.size()), std::to_string(fresh)}));
  return frame.page("events", view);
}

host::SiteAnswer topics_page(Frame& frame) {
  return frame.page("topics", frame.view(frame.texts()("TopicsTitle")));
}

host::SiteAnswer regen_page(Frame& frame) {
  // Preselects a category, named either by its `id` or by its `chain`. A value that matches
  // neither leaves every category unselected, and the form still shows.
  const std::string chosen = frame.fields().value("CategoryID");
  View categories = View::list();
  for (const CategoryNode& node : category_tree(frame.db()))
    categories.add(View()
                       .set("id", node.id)
                       .set("name", node.name)
                       .set("depth", node.depth)
                       .set("selected", node.id == chosen || node.chain == chosen));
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

// Works from the setup alone, without a `Frame`, so it opens the database itself and returns the
// finished text of the page.
std::string login_form(const ConsoleSetup& setup, const host::LoginState& state) {
  // Stays "en" unless both the opening and the reading succeed, because the assignment is the last
  // step inside the `try`.
  std::string language = "en";
  try {
    store::Database db = store::Database::open(setup.db_file);
    language = site_language(db);
  } catch (const std::exception&) {
    // The form still shows, in English; the login itself reports the database.
  }
  // Must come after the `try`, since the language picks the file the texts are read from.
  const Texts texts(setup.site_root / "admin" / "language" / language, language);
  std::string problem;
  // `kNone` leaves `problem` empty, as on a first visit; `wait_seconds` is used only for
  // `kTooMany`.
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
  // Starts from an empty `View`, so the language, the title and the table of texts are set here by
  // hand.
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
