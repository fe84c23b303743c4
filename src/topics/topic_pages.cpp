/*
 * Writes the page files of special topics: from a topic's stored text, from a submitted template,
 * or for a batch of selected topics with progress sent to the browser. Each way finds the file,
 * expands the text through `expand`, and writes only if the page check says the page was built, so
 * a failed expansion leaves the old file alone. The two that work from stored topics also keep a
 * dependency record, begun before the expansion and saved after the write.
 */
#include "topics/topic_pages.h"

#include <cstdio>

#include "base/text.h"
#include "publish/dep_record.h"
#include "publish/failures.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/topics.h"
#include "template/expand.h"

namespace orvo::topics {

namespace {

// The page file of a topic, its folder made when missing. Every name is
// checked before the folder is made or the page written.
std::filesystem::path page_file(publish::Desk& desk, const TopicFolder& folder,
                                const std::string& file_name) {
  const auto path = desk.site_root() / site::checked(folder.path, "SpecialtyPath");
  const std::string file =
      site::checked(file_name, "FileName") + "." + site::checked(folder.ext, "FileExt");
  if (!desk.files().folder_exists(path)) desk.files().create_folder(path);
  return path / file;
}

// Tests the names without touching the disk, so callers can refuse with their own message before
// `page_file` makes a folder.
bool plain_names(const TopicFolder& folder, const std::string& file_name) {
  return site::plain_name(folder.path) && site::plain_name(folder.ext) &&
         site::plain_name(file_name);
}

// Callers rely on this not returning: the code after a refusal reads the row or uses the names
// without a further test.
[[noreturn]] void refuse(publish::Desk& desk, const char* key) {
  desk.out().refuse(desk.text(key));
}

// Page -1 with empty chains means that a block without a category is not limited to one. The topic
// goes in as `next_page`, which fills "[qx:nextpage]" and is the last choice for topic lists. The
// template is taken by value because `crtemplet` overwrites its argument.
std::string expand(publish::Desk& desk, std::string templ, const std::string& topic,
                   bool own_topic = false, const std::string& listed_topic = "") {
  return tmpl::crtemplet(desk, templ, {-1, topic, "", "", "", own_topic, listed_topic});
}

std::string trailer(const publish::Desk& desk) {
  return site::trailer_line(desk.clock().now(), desk.server_name());
}

// 100 * i / n in the shortest general form, at most 15 significant digits.
std::string percentage(int i, int n) {
  char buf[32];
  // 100.0 makes the division a floating-point one: 1 of 3 gives 33.3333333333333 and 3 of 3 gives
  // 100.
  std::snprintf(buf, sizeof buf, "%.15g", 100.0 * i / n);
  return buf;
}

// The record of topic `id`'s page; an ID that is no number records nothing.
publish::DepRecord topic_record(publish::Desk& desk, const std::string& id) {
  const std::optional<long long> n = text::parse_integer(id);
  return publish::DepRecord(desk, publish::PageKey::topic(n.value_or(0)), n.has_value());
}

}  // namespace

TopicFolder topic_folder(publish::Desk& desk, const std::string& specialty_id) {
  store::Cursor row = store::topics::folder(desk.db(), specialty_id);
  if (row.eof()) return {};
  return {row.field("SpecialtyPath").text(), row.field("FileExt").text()};
}

bool selected_names_plain(publish::Desk& desk, const TopicFolder& folder,
                          const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    store::Cursor topic = store::topics::file_name(desk.db(), id);
    // An ID without a row is passed over and does not spoil the selection.
    if (!topic.eof() && !plain_names(folder, topic.field("FileName").text())) return false;
  }
  return true;
}

void createspecialty(publish::Desk& desk, const std::string& topic_id) {
  publish::guarded(desk, "createspecialty", [&] {
    // Both "" and "0" stand for no topic: nothing is written and nothing is refused.
    if (topic_id.empty() || topic_id == "0") return;
    store::Cursor topic = store::topics::page_source(desk.db(), topic_id);
    if (topic.eof()) refuse(desk, "NewsSave_News_CreateSpecialtyWrong");
    store::Cursor category = store::topics::folder(desk.db(), topic.field("SpecialtyID"));
    const TopicFolder folder{category.field("SpecialtyPath").text(),
                             category.field("FileExt").text()};
    // A stored name that would lead out of the topic folder counts as no topic.
    const std::string file_name = topic.field("FileName").text();
    if (!plain_names(folder, file_name)) refuse(desk, "NewsSave_News_CreateSpecialtyWrong");
    const auto file = page_file(desk, folder, file_name);
    publish::DepRecord record = topic_record(desk, topic_id);
    // Ties the page to its own topic even if it shows no list.
    record.add({"topic", topic_id});
    const publish::PageCheck check(desk);
    // With `own_topic` set, the lists show this topic whatever topic the desk names.
    const std::string page = expand(desk, topic.field("Content").text(), topic_id, true);
    // A failed expansion comes back as "" and not as an exception, so without this test an empty
    // page would replace the file.
    if (!check.built()) return;
    desk.files().write_text_file(file, page + "\r\n");
    // Saved last, so a write that throws leaves no record of a page that was not written.
    record.save();
  });
}

void soucreatespecialty(publish::Desk& desk, const TopicFolder& folder, const std::string& topic,
                        const SubmittedTopic& submitted) {
  publish::guarded(desk, "soucreatespecialty", [&] {
    const auto file = page_file(desk, folder, submitted.file_name);
    const publish::PageCheck check(desk);
    // An empty topic becomes "1", which "[qx:nextpage]" then shows. `own_topic` stays off, so a
    // topic named by the desk goes first in the lists.
    const std::string page = expand(desk, submitted.templet, topic.empty() ? "1" : topic);
    if (check.built()) desk.files().write_text_file(file, trailer(desk) + "\r\n" + page + "\r\n");
  });
}

void rsoucreatespecialty(publish::Desk& desk, const TopicFolder& folder,
                         const std::vector<std::string>& ids) {
  publish::guarded(desk, "rsoucreatespecialty", [&] {
    // One bad name refuses the whole rewrite before the first page changes.
    if (!selected_names_plain(desk, folder, ids)) refuse(desk, "NewsSave_Specialty_Wrong");
    const int n = static_cast<int>(ids.size());
    for (int i = 1; i <= n; ++i) {
      const std::string& id = ids[static_cast<size_t>(i - 1)];
      store::Cursor topic = store::topics::rewrite_source(desk.db(), id);
      const std::string file_name = topic.field("FileName").text();
      const std::string title = topic.field("Title").text();
      const auto file = page_file(desk, folder, file_name);
      // Its lists show the topic being rewritten, unless the work names another.
      publish::DepRecord record = topic_record(desk, id);
      record.add({"topic", id});
      const publish::PageCheck check(desk);
      // The position in the batch fills "[qx:nextpage]" while the ID steers the lists: for IDs 40
      // and 41 the second page gets "2" and lists topic 41 unless the desk names another.
      const std::string page =
          expand(desk, topic.field("Content").text(), std::to_string(i), false, id);
      if (check.built()) {
        desk.files().write_text_file(file, trailer(desk) + "\r\n" + page + "\r\n");
        record.save();
      }
      // Progress is sent even for a page that was not built; the first of four topics reports 25%.
      desk.out().write("<script>txt2.innerHTML=\"" + desk.text("NewsSave_Specialty_CurrentPro") +
                       title + "<br>" + desk.text("NewsSave_Specialty_CurrentTotal") +
                       percentage(i, n) + "%\" ;</script>");
      // Flushed for each topic, so the browser can show the progress while later pages are still
      // to be written.
      desk.out().flush();
    }
    desk.out().write("<script>txt2.innerHTML=\"\"</script>");
  });
}

}  // namespace orvo::topics
