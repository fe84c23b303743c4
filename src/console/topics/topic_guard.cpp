#include "console/topics/topic_guard.h"

#include "console/articles/editor_guard.h"
#include "console/frame/pages.h"
#include "front/permission.h"

namespace orvo::console {

namespace {

// The permission key of a run the topics page's topic form sent; nullptr
// for other runs, whoever sent them.
const char* topic_form_key(const host::SiteRequest& request) {
  const host::Request& r = *request.fields;
  if (r.value("result") != "Specialty" || !sent_by_topic_form(r)) return nullptr;
  const std::string action = r.value("action");
  return action == "add"      ? "specialty|addspecialty"
         : action == "modify" ? "specialty|modifyspecialty"
                              : nullptr;
}

host::SiteAnswer refused_form(Frame& frame, std::map<std::string, std::string> problems,
                              std::string problem) {
  TopicsShown shown;
  shown.topic = topic_form_of(frame.fields());
  shown.category.id = shown.topic.specialty_id;
  shown.topic_problems = std::move(problems);
  shown.problem = std::move(problem);
  shown.status = 422;
  return topics_with(frame, shown);
}

}  // namespace

std::optional<host::SiteAnswer> TopicGuard::before_run(const host::SiteRequest& request) {
  const char* key = topic_form_key(request);
  if (!key) return std::nullopt;
  try {
    Frame frame(*setup_, request);
    // Without a user the page sends the browser to the login; without the
    // key it shows its own refusal, whatever the form holds.
    if (!frame.user() ||
        !front::holds_permission(frame.user()->purview, frame.user()->system_set, key))
      return std::nullopt;
    auto problems = check_topic(frame.db(), topic_form_of(frame.fields()));
    if (problems.empty()) return std::nullopt;
    const auto gone = problems.find("SpecialtyID");
    const std::string problem =
        frame.texts()(gone != problems.end() ? gone->second : "TopicRefused");
    return refused_form(frame, std::move(problems), problem);
  } catch (const std::exception&) {
    // The page reports what is wrong with the database.
    return std::nullopt;
  }
}

std::optional<host::SiteAnswer> TopicGuard::after_run(const host::SiteRequest& request,
                                                      const std::string* page) {
  if (!page || !topic_form_key(request)) return std::nullopt;
  const EngineBox box = engine_box(*page);
  if (box.kind != EngineBox::Kind::kRefused) return std::nullopt;
  try {
    Frame frame(*setup_, request);
    if (!frame.user()) return std::nullopt;
    return refused_form(frame, {}, frame.texts().format("TopicNotStored", {box.message}));
  } catch (const std::exception&) {
    // The engine's page goes out as it is.
    return std::nullopt;
  }
}

}  // namespace orvo::console
