#include "news/news_form.h"

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "base/utf8.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/request_paths.h"
#include "news/writer_html.h"
#include "remote/localise.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/settings.h"
#include "store/topics.h"
#include "template/normalise.h"

namespace orvo::news {

namespace {

std::string trimmed(const host::Request& r, const char* name) {
  return std::string(text::trim(r.value(name)));
}

std::optional<std::string> null_if_empty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// The chain and its folder names become the paths of every folder and page
// the action makes, so a chain that is not the category's own, or a name
// that is not plain, is refused before anything is fetched or made. Without
// a chain the preparation fails further on, as it always did.
void refuse_unsafe_chain(front::Context& ctx, const NewsForm& f) {
  if (f.chain.empty()) return;
  if (!site::real_chain(ctx.db(), f.chain) || !site::plain_folder(ctx.db(), f.chain_ids))
    refuse_form(ctx);
}

std::string content_of(const host::Request& r) {
  std::string content = r.value("Content");
  if (content.empty()) {
    content = text::replace_all(r.value("NewsContent"), "<", "&lt;");
    content = text::replace_all(content, ">", "&gt;");
    content = text::replace_all(content, "\r", "<br>");
  }
  return tmpl::crul(content);
}

void read_fields(front::Context& ctx, NewsForm& f) {
  const host::Request& r = ctx.request();
  f.chain = r.value("CategoryID");
  f.category_name = r.value("CategoryName");
  f.not_page = r.value("NotPage");
  f.chain_ids = site::split_chain(f.chain);
  f.title = trimmed(r, "Title");
  f.short_title = trimmed(r, "sTitle");
  f.keywords = trimmed(r, "Keyword");
  f.obj_url = trimmed(r, "ObjUrl");
  f.title_news = r.value("TitleNews").empty() ? "false" : r.value("TitleNews");
  f.title_color = trimmed(r, "TitleColor");
  f.short_title_color = trimmed(r, "sTitleColor");
  f.rate = std::string(text::trim(text::replace_all(r.value("NewsRate"), " ", "")));
  f.specialty = trimmed(r, "SpecialtyNewsID");
  f.old_specialty = r.value("OldSpecialtyNewsID");
  f.source = trimmed(r, "Source");
  f.author = trimmed(r, "Author");
  f.editor = trimmed(r, "Editer");
  f.click = r.value("Click");
  f.recommend = r.value("recommend");
  f.auditing = r.value("Auditing");
  f.source_url = trimmed(r, "SourceUrl");
}

// Step 5: the article's file name, date folder and date.
void name_the_files(front::Context& ctx, NewsForm& f) {
  const host::Request& r = ctx.request();
  const LocalTime now = ctx.clock().now();
  if (r.value("result") == "Modify") {
    f.file_name = r.value("FileName");
    f.date_path = r.value("DatePath");
    if (!site::plain_name(f.file_name) || !site::plain_name(f.date_path)) refuse_form(ctx);
  } else {
    // `add` keeps these unless another article of the category holds them by then.
    f.file_name = site::file_name(now);
    f.date_path = site::date_path(now);
  }
  // An empty date means now; one that is no date is refused by checknews.
  f.input_date = r.value("Date");
  if (text::trim(f.input_date).empty())
    f.input_date = general_date(now);
  else if (const auto date = parse_date_text(f.input_date))
    f.input_date = general_date(date->time);
}

// Steps 9 and 10: the category folders, created from the top down, and the settings of the
// article's own category, the last of the chain.
void read_categories(front::Context& ctx, NewsForm& f) {
  const auto root = front::site_root_folder(ctx);
  f.folder_path.clear();
  for (size_t i = 0; i < f.chain_ids.size(); ++i) {
    const bool own = i + 1 == f.chain_ids.size();
    store::Cursor row = own ? store::categories::article_settings(ctx.db(), f.chain_ids[i])
                            : store::categories::path(ctx.db(), f.chain_ids[i]);
    f.folder_path += site::checked(row.field("CategoryPath").text(), "CategoryPath") + "/";
    if (!ctx.files().folder_exists(root / f.folder_path))
      ctx.files().create_folder(root / f.folder_path);
    if (!own) continue;
    f.templet = tmpl::crul(row.field("NewsTemplet").text());
    f.page_size = static_cast<long>(row.field("PageSize").integer());
    f.sub_templet = tmpl::crul(row.field("CategorySubPageTemplet").text());
    f.index_templet = tmpl::crul(row.field("CategoryIndexTemplet").text());
    f.category_path = row.field("CategoryPath").text();
    f.parent_category = row.field("UpParentCategory").text();
  }
}

void fill_article(NewsForm& f) {
  pages::Article& a = f.article;
  a.title = f.title;
  a.short_title = f.short_title;
  a.keywords = f.keywords;
  a.source = f.source;
  a.author = f.author;
  a.editor = f.editor;
  a.date = f.input_date;
  a.pic_path = f.pic_path.value_or("");
  a.file_name = f.file_name;
  a.date_path = f.date_path;
  a.chain = f.chain_ids;
  a.folder_path = f.folder_path;
  a.templet = f.templet;
  a.body = f.content;
}

}  // namespace

void refuse_form(front::Context& ctx) {
  front::succeed(ctx, "true", front::lang(ctx, "NewsSave_News_AddWrong"), 1, "", "");
  front::end_request();
}

std::optional<long> last_page_number(store::Database& db, const std::string& chain) {
  // max(PageNo), read from the end of the chain's stretch of the index.
  store::Cursor top = store::articles::last_page(db, chain);
  if (top.eof() || top.field(0).is_null()) return std::nullopt;
  return static_cast<long>(top.field(0).integer());
}

long new_page_number(store::Database& db, const std::string& chain, long page_size,
                     std::optional<long>& highest) {
  highest = last_page_number(db, chain);
  if (!highest) return 1;
  const long on_last =
      static_cast<long>(store::articles::count_on_page(db, chain, *highest).field(0).integer());
  return on_last >= page_size ? *highest + 1 : *highest;
}

pages::WorkingCategory working_category(const NewsForm& f) {
  return {f.chain,         f.folder_path, f.category_path, f.ext,
          f.index_templet, f.sub_templet, f.highest_page,  f.page_no};
}

std::optional<NewsForm> getnewsform(front::Context& ctx) {
  NewsForm f;
  const bool prepared = front::guarded(ctx, "getnewsform", [&] {
    read_fields(ctx, f);
    refuse_unsafe_chain(ctx, f);
    name_the_files(ctx, f);
    f.content = content_of(ctx.request());
    f.pic_path = null_if_empty(trimmed(ctx.request(), "PicPath"));
    f.pic_depict = null_if_empty(trimmed(ctx.request(), "PicDepict"));
    // Before anything reads the body: no remote image is fetched for
    // markup that is not kept.
    clean_writer_html(ctx, f);
    read_categories(ctx, f);
    f.page_no = new_page_number(ctx.db(), f.chain, f.page_size, f.highest_page);
    fill_article(f);
  });
  if (!prepared) return std::nullopt;
  // One look for the whole request: every page of the action is of the request's category.
  f.ext = front::fileext(ctx);
  return f;
}

bool localise_images(front::Context& ctx, NewsForm& f) {
  return front::guarded(ctx, "getnewsform", [&] {
    const std::string folder(text::trim(
        store::settings::remote_image_folder(ctx.db()).field("RemoteImageSavePath").text()));
    if (folder.empty()) return;
    const std::string root_url = front::allpath(ctx);
    f.content = remote::convert2localaddr(
        ctx.desk(), f.content,
        {ctx.server().map_path("../../" + folder + "/"), root_url + folder + "/", root_url,
         f.date_path + "_" + f.file_name + "_", ctx.remote_image_extensions});
    f.article.body = f.content;
  });
}

bool checknews(front::Context& ctx, const NewsForm& form) {
  bool invalid = true;
  front::guarded(ctx, "checknews", [&] {
    const host::Request& r = ctx.request();
    // A title too long to show in a list counts as none.
    const bool no_title =
        text::trim(r.value("Title")).empty() || !title_within_limit(r.value("Title"));
    const std::string date(text::trim(r.value("Date")));
    const bool bad_date = !date.empty() && !parse_date_text(date);
    if (r.value("TitleNews").empty())
      invalid = no_title || form.content.empty() || bad_date;
    else
      invalid = no_title || bad_date;
    // Checked before the store: a topic that is not there would refuse its
    // page after the article had been stored and published. Its box names
    // the topic, as the refusal of the page would.
    const std::string topic(text::trim(r.value("SpecialtyNewsID")));
    if (!invalid && !topic.empty() && topic != "0" &&
        store::topics::exists(ctx.db(), topic).eof()) {
      front::succeed(ctx, "true", front::lang(ctx, "NewsSave_News_CreateSpecialtyWrong"), 1, "",
                     "");
      front::end_request();
    }
  });
  return invalid;
}

bool title_within_limit(std::string_view title) {
  return utf8::length(text::trim(title)) <= kLongestTitle;
}

}  // namespace orvo::news
