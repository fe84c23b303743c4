#include "news/news_store.h"

#include "base/failure.h"
#include "base/text.h"
#include "front/error_handler.h"
#include "front/permission.h"
#include "site/plain_name.h"
#include "site/site_paths.h"

namespace orvo::news {

namespace {

using store::Value;

// A yes/no form field: empty, "0", "false", "no" and "off" are no.
Value yes_no(const std::string& submitted) {
  const std::string v = text::to_lower(text::trim(submitted));
  return Value::yes_no(!(v.empty() || v == "0" || v == "false" || v == "no" || v == "off"));
}

// A number field: empty is 0; anything else must be a whole number.
Value whole_number(const std::string& submitted, const char* field) {
  if (text::trim(submitted).empty()) return Value(0);
  const auto n = text::parse_integer(submitted);
  if (!n)
    throw Failure(failure_number::kTypeMismatch,
                  std::string("Type mismatch: ") + field + " '" + submitted + "'");
  return Value(static_cast<std::int64_t>(*n));
}

Value optional_text(const std::optional<std::string>& v) {
  return v ? Value(*v) : Value();
}

// The fields that `add` and `modify` both write from the form.
void set_common(store::WritableResult& row, const front::Context::NewsForm& f) {
  row.set("Title", f.title);
  row.set("Content", f.content);
  row.set("Keyword", f.keywords);
  row.set("InputDate", f.input_date);
  row.set("Source", f.source);
  row.set("Author", f.author);
  row.set("Editer", f.editor);
  row.set("Click", whole_number(f.click, "Click"));
  row.set("Recommend", yes_no(f.recommend));
  row.set("PicPath", optional_text(f.pic_path));
  row.set("PicDepict", optional_text(f.pic_depict));
  row.set("SourceUrl", f.source_url);
  row.set("SpecialtyNewsID", whole_number(f.specialty, "SpecialtyNewsID"));
  row.set("ObjUrl", f.obj_url);
  row.set("TitleNews", f.title_news);
  row.set("TitleColor", f.title_color);
  row.set("NewsRate", f.rate);
  row.set("sTitle", f.short_title);
  row.set("sTitleColor", f.short_title_color);
}

}  // namespace

bool add(front::Context& ctx) {
  return front::guarded(ctx, "add", [&] {
    const front::Context::NewsForm& f = ctx.news;
    store::WritableResult row = ctx.db().open_writable("News", "0");
    row.add_new();
    set_common(row, f);
    row.set("FileName", f.file_name);
    row.set("CategoryID", f.chain);
    row.set("DatePath", f.date_path);
    row.set("PageNo", Value(f.page_no));
    row.set("Auditing", yes_no(f.auditing));
    row.set("InputUser", ctx.user_name);
    row.update();
  });
}

bool modify(front::Context& ctx) {
  return front::guarded(ctx, "modify", [&] {
    front::Context::NewsForm& f = ctx.news;
    // The old pages go by a pattern made of these names: checked before the
    // row changes, whoever prepared them.
    site::checked(f.date_path, "DatePath");
    site::checked(f.file_name, "FileName");
    store::WritableResult row =
        ctx.db().open_writable("News", "NewsID = ?", {ctx.request().value("NewsID")});
    const bool own = row.field("InputUser").text() == ctx.user_name;
    front::chkpermission(ctx, own ? "news|modify" : "news|he|modify");
    if (ctx.permissions.find(own ? "news|unaumodifyed" : "news|he|unaumodifyed") !=
        std::string::npos)
      row.set("Auditing", Value::yes_no(false));
    set_common(row, f);
    row.update();
    f.page_no = static_cast<long>(row.field("PageNo").integer());

    const auto folder = site::site_root_folder(ctx) / (f.folder_path + f.date_path);
    const std::string ext = site::fileext(ctx);
    if (ctx.files().file_exists(folder / (f.file_name + "." + ext)))
      ctx.files().delete_files(folder, f.file_name + "*.*");
  });
}

}  // namespace orvo::news
