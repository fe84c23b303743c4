#include "topics/topic_pages.h"

#include <cstdio>

#include "front/error_handler.h"
#include "front/lang.h"
#include "front/request_paths.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/topics.h"
#include "template/expand.h"

namespace orvo::topics {

namespace {

// The page file of a topic, its folder made when missing. Every name is
// checked before the folder is made or the page written.
std::filesystem::path page_file(front::Context& ctx, const TopicFolder& folder,
                                const std::string& file_name) {
  const auto path = front::site_root_folder(ctx) / site::checked(folder.path, "SpecialtyPath");
  const std::string file =
      site::checked(file_name, "FileName") + "." + site::checked(folder.ext, "FileExt");
  if (!ctx.files().folder_exists(path)) ctx.files().create_folder(path);
  return path / file;
}

bool plain_names(const TopicFolder& folder, const std::string& file_name) {
  return site::plain_name(folder.path) && site::plain_name(folder.ext) &&
         site::plain_name(file_name);
}

[[noreturn]] void refuse(front::Context& ctx, const char* key) {
  front::succeed(ctx, "true", front::lang(ctx, key), 1, "", "");
  front::end_request();
}

std::string expand(front::Context& ctx, std::string templ, const std::string& topic,
                   bool own_topic = false) {
  return tmpl::crtemplet(ctx, templ, {-1, topic, "", "", "", own_topic});
}

// 100 * i / n in the shortest general form, at most 15 significant digits.
std::string percentage(int i, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", 100.0 * i / n);
  return buf;
}

}  // namespace

TopicFolder topic_folder(front::Context& ctx, const std::string& specialty_id) {
  store::Cursor row = store::topics::folder(ctx.db(), specialty_id);
  if (row.eof()) return {};
  return {row.field("SpecialtyPath").text(), row.field("FileExt").text()};
}

bool selected_names_plain(front::Context& ctx, const TopicFolder& folder) {
  const host::Request& r = ctx.request();
  for (int i = 1; i <= r.count("DelID"); ++i) {
    store::Cursor topic = store::topics::file_name(ctx.db(), r.item("DelID", i));
    if (!topic.eof() && !plain_names(folder, topic.field("FileName").text())) return false;
  }
  return true;
}

void createspecialty(front::Context& ctx, const std::string& topic_id) {
  front::guarded(ctx, "createspecialty", [&] {
    if (topic_id.empty() || topic_id == "0") return;
    store::Cursor topic = store::topics::page_source(ctx.db(), topic_id);
    if (topic.eof()) refuse(ctx, "NewsSave_News_CreateSpecialtyWrong");
    store::Cursor category = store::topics::folder(ctx.db(), topic.field("SpecialtyID"));
    const TopicFolder folder{category.field("SpecialtyPath").text(),
                             category.field("FileExt").text()};
    // A stored name that would lead out of the topic folder counts as no topic.
    const std::string file_name = topic.field("FileName").text();
    if (!plain_names(folder, file_name)) refuse(ctx, "NewsSave_News_CreateSpecialtyWrong");
    const auto file = page_file(ctx, folder, file_name);
    const std::string page = expand(ctx, topic.field("Content").text(), topic_id, true);
    ctx.files().write_text_file(file, page + "\r\n");
  });
}

void soucreatespecialty(front::Context& ctx, const TopicFolder& folder, const std::string& topic) {
  front::guarded(ctx, "soucreatespecialty", [&] {
    const auto file = page_file(ctx, folder, ctx.request().value("FileName"));
    const std::string page =
        expand(ctx, ctx.request().value("ReviewTemplet"), topic.empty() ? "1" : topic);
    ctx.files().write_text_file(
        file, site::trailer_line(ctx.clock().now(), ctx.request().server_variable("SERVER_NAME")) +
                  "\r\n" + page + "\r\n");
  });
}

void rsoucreatespecialty(front::Context& ctx) {
  front::guarded(ctx, "rsoucreatespecialty", [&] {
    const host::Request& r = ctx.request();
    const TopicFolder folder = topic_folder(ctx, r.value("SpecialtyID"));
    // One bad name refuses the whole rewrite before the first page changes.
    if (!selected_names_plain(ctx, folder)) refuse(ctx, "NewsSave_Specialty_Wrong");
    const int n = r.count("DelID");
    for (int i = 1; i <= n; ++i) {
      store::Cursor topic = store::topics::rewrite_source(ctx.db(), r.item("DelID", i));
      const std::string file_name = topic.field("FileName").text();
      const std::string title = topic.field("Title").text();
      const auto file = page_file(ctx, folder, file_name);
      const std::string page = expand(ctx, topic.field("Content").text(), std::to_string(i));
      ctx.files().write_text_file(
          file,
          site::trailer_line(ctx.clock().now(), ctx.request().server_variable("SERVER_NAME")) +
              "\r\n" + page + "\r\n");
      ctx.response().write("<script>txt2.innerHTML=\"" +
                           front::lang(ctx, "NewsSave_Specialty_CurrentPro") + title + "<br>" +
                           front::lang(ctx, "NewsSave_Specialty_CurrentTotal") + percentage(i, n) +
                           "%\" ;</script>");
      ctx.response().flush();
    }
    ctx.response().write("<script>txt2.innerHTML=\"\"</script>");
  });
}

}  // namespace orvo::topics
