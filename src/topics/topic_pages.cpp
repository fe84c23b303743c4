#include "topics/topic_pages.h"

#include <cstdio>

#include "front/error_handler.h"
#include "front/lang.h"
#include "pages/article_pages.h"
#include "site/site_paths.h"
#include "template/expand.h"

namespace orvo::topics {

namespace {

std::filesystem::path ensure_folder(front::Context& ctx, const TopicFolder& folder) {
  const auto path = site::site_root_folder(ctx) / folder.path;
  if (!ctx.files().folder_exists(path)) ctx.files().create_folder(path);
  return path;
}

std::string expand(front::Context& ctx, std::string templ, const std::string& topic) {
  return tmpl::crtemplet(ctx, templ, {-1, topic, "", "", ""});
}

// 100 * i / n in the shortest general form, at most 15 significant digits.
std::string percentage(int i, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", 100.0 * i / n);
  return buf;
}

}  // namespace

TopicFolder topic_folder(front::Context& ctx, const std::string& specialty_id) {
  store::Cursor row = ctx.db().query(
      "SELECT SpecialtyPath, FileExt FROM SpecialtyCategory WHERE SpecialtyID = ? LIMIT 1",
      {specialty_id});
  if (row.eof()) return {};
  return {row.field("SpecialtyPath").text(), row.field("FileExt").text()};
}

void createspecialty(front::Context& ctx, const std::string& topic_id) {
  front::guarded(ctx, "createspecialty", [&] {
    if (topic_id.empty() || topic_id == "0") return;
    store::Cursor topic = ctx.db().query(
        "SELECT SpecialtyID, FileName, Title, Content FROM SpecialtyNews WHERE SpecialtyNewsID = ? "
        "LIMIT 1",
        {topic_id});
    if (topic.eof()) {
      front::succeed(ctx, "true", front::lang(ctx, "NewsSave_News_CreateSpecialtyWrong"), 1, "",
                     "");
      front::end_request();
    }
    store::Cursor category = ctx.db().query(
        "SELECT SpecialtyPath, FileExt FROM SpecialtyCategory WHERE SpecialtyID = ? LIMIT 1",
        {topic.field("SpecialtyID")});
    const TopicFolder folder{category.field("SpecialtyPath").text(),
                             category.field("FileExt").text()};
    const auto path = ensure_folder(ctx, folder);
    const std::string page = expand(ctx, topic.field("Content").text(), topic_id);
    ctx.files().write_text_file(path / (topic.field("FileName").text() + "." + folder.ext),
                                page + "\r\n");
  });
}

void soucreatespecialty(front::Context& ctx, const TopicFolder& folder, const std::string& topic) {
  front::guarded(ctx, "soucreatespecialty", [&] {
    const auto path = ensure_folder(ctx, folder);
    const std::string page =
        expand(ctx, ctx.request().value("ReviewTemplet"), topic.empty() ? "1" : topic);
    ctx.files().write_text_file(path / (ctx.request().value("FileName") + "." + folder.ext),
                                pages::trailer_line(ctx) + "\r\n" + page + "\r\n");
  });
}

void rsoucreatespecialty(front::Context& ctx) {
  front::guarded(ctx, "rsoucreatespecialty", [&] {
    const host::Request& r = ctx.request();
    const TopicFolder folder = topic_folder(ctx, r.value("SpecialtyID"));
    const int n = r.count("DelID");
    for (int i = 1; i <= n; ++i) {
      store::Cursor topic = ctx.db().query(
          "SELECT FileName, Content, Title FROM SpecialtyNews WHERE SpecialtyNewsID = ? LIMIT 1",
          {r.item("DelID", i)});
      const std::string file_name = topic.field("FileName").text();
      const std::string title = topic.field("Title").text();
      const auto path = ensure_folder(ctx, folder);
      const std::string page = expand(ctx, topic.field("Content").text(), std::to_string(i));
      ctx.files().write_text_file(path / (file_name + "." + folder.ext),
                                  pages::trailer_line(ctx) + "\r\n" + page + "\r\n");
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
