// A special topic as the topics page sends it to the administration page
// (`result` "Specialty", `action` "add" or "modify"): its category, title,
// page file name and template, and what is wrong with them. The page file
// name of a stored topic never changes: the engine keeps the stored one.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/web_host.h"
#include "store/database.h"

namespace orvo::console {

struct TopicForm {
  std::string specialty_id;  // SpecialtyID, the topic category
  std::string topic_id;      // SpecialtyNewsID; "" for a new topic
  std::string title, file_name;
  std::string templet;  // sent as ReviewTemplet, the engine's name for it
};

// The hidden field, and its value, that the topics page's topic form
// carries: the console answers refusals of its own form only; every other
// caller of the administration page gets the engine's answers.
inline constexpr const char* kTopicFormMark = "ConsoleForm";
inline constexpr const char* kTopicFormMarkValue = "topic";

// Whether `fields` came from the topics page's topic form.
bool sent_by_topic_form(const host::Request& fields);

// The form's fields as posted (SpecialtyID, SpecialtyNewsID, Title,
// FileName, ReviewTemplet), as typed.
TopicForm topic_form_of(const host::Request& fields);

// The stored topic `topic_id`; nullopt when there is none.
std::optional<TopicForm> load_topic(store::Database& db, const std::string& topic_id);

// For each wrong field ("SpecialtyID", "SpecialtyNewsID", "Title",
// "FileName", "ReviewTemplet"), the name of the text that says why; empty
// when the engine may store it. A new topic's file name must be plain and
// free in its category; a change keeps the stored topic's category and file name.
std::map<std::string, std::string> check_topic(store::Database& db, const TopicForm& form);

}  // namespace orvo::console
