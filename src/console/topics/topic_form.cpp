/*
 * Reads a posted topic or a stored one into the same `TopicForm`, then checks the form before the
 * engine stores it. The check looks up the category first and splits on the topic ID: a change is
 * compared with its stored row, while a new topic has its file name tested and searched for in the
 * category. Problems are collected by field, so one pass can report several.
 */
#include "console/topics/topic_form.h"

#include "base/text.h"
#include "console/frame/record_id.h"
#include "console/topics/topic_categories.h"
#include "site/plain_name.h"
#include "store/topics.h"

namespace orvo::console {

bool sent_by_topic_form(const host::Request& fields) {
  return fields.value(kTopicFormMark) == kTopicFormMarkValue;
}

TopicForm topic_form_of(const host::Request& f) {
  TopicForm form;
  form.specialty_id = std::string(text::trim(f.value("SpecialtyID")));
  form.topic_id = std::string(text::trim(f.value("SpecialtyNewsID")));
  form.title = f.value("Title");
  form.file_name = f.value("FileName");
  form.templet = f.value("ReviewTemplet");
  return form;
}

std::optional<TopicForm> load_topic(store::Database& db, const std::string& topic_id) {
  // An ID that fails this test counts as no topic and does not reach `std::stoll`, which throws on
  // text that is no number.
  if (!whole_id(topic_id)) return std::nullopt;
  store::Cursor c = store::topics::form_source(db, std::stoll(topic_id));
  if (c.eof()) return std::nullopt;
  return TopicForm{c.field("SpecialtyID").text(), topic_id, c.field("Title").text(),
                   c.field("FileName").text(), c.field("Content").text()};
}

std::map<std::string, std::string> check_topic(store::Database& db, const TopicForm& form) {
  std::map<std::string, std::string> problems;
  const auto category = load_topic_category(db, form.specialty_id);
  // The engine writes the page into the category's folder: both names plain.
  if (!category || !site::plain_name(category->path) || !site::plain_name(category->ext))
    problems["SpecialtyID"] = "TopicCatGone";
  if (text::trim(form.title).empty()) problems["Title"] = "TopicTitleMissing";
  if (text::trim(form.templet).empty()) problems["ReviewTemplet"] = "TopicTempletMissing";
  if (!form.topic_id.empty()) {
    const auto stored = load_topic(db, form.topic_id);
    if (!stored || stored->specialty_id != form.specialty_id)
      problems["SpecialtyNewsID"] = "TopicGone";
    else if (stored->file_name != form.file_name)
      problems["FileName"] = "TopicFileFixed";
    return problems;
  }
  // Reached for new topics only. The search for a taken name needs a category that was found, so
  // `std::stoll` gets an ID that `load_topic_category` accepted.
  if (!site::plain_name(form.file_name)) {
    problems["FileName"] = "TopicFileNotPlain";
  } else if (category &&
             !store::topics::with_file_name(db, std::stoll(form.specialty_id), form.file_name)
                  .eof()) {
    // Two topics of one folder with one file name would write one page.
    problems["FileName"] = "TopicFileTaken";
  }
  return problems;
}

}  // namespace orvo::console
