#include "regen/regeneration.h"

#include <cstdio>

#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "pages/article_pages.h"
#include "pages/category_pages.h"
#include "pages/index_pages.h"
#include "pages/review_pages.h"
#include "site/site_paths.h"

namespace orvo::regen {

namespace {

using store::Value;

constexpr const char* kProgressBox[] = {
    "<body bgcolor=\"#F6F6F6\">",
    "<FIELDSET align=center id=showpro style=\"WIDTH: 500;DISPLAY: \" >",
    nullptr,  // the legend
    "<table width=\"400\" border=\"0\" cellspacing=\"1\" cellpadding=\"1\">",
    "<tr> ",
    " <td>",
    " <table width=\"400\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">",
    " <tr> ",
    " <td bgcolor=ffffff height=9>",
    " <img src=\"../images/bar5.gif\" width=0 height=16 id=img2 name=img2 align=absmiddle>",
    " </td>",
    "\t </tr>",
    "\t</table> ",
    " </td>",
    "</tr>",
    "</table>",
    "<tr> ",
    " <td>",
    " <blockquote>",
    " <span id=txt1 name=txt1 style=\"font-size:9pt\"></span><br>",
    " <span id=txt2 name=txt2 style=\"font-size:9pt\">0</span>",
    " <span style=\"font-size:9pt\">%</span>",
    " </blockquote>",
    " </td>",
    "</tr>",
    "</table>",
};

// The period of the run as a condition on InputDate: whole dates, a bound
// without a time of day covering its whole day.
struct Period {
  std::string condition;  // "" for no period
  store::Params params;
};

Period period_of(const host::Request& r) {
  const std::string from = r.value("sTime"), to = r.value("eTime");
  if (from.empty() || to.empty()) return {};
  const auto start = parse_date_text(from), end = parse_date_text(to);
  if (!start || !end)
    throw Failure(failure_number::kTypeMismatch, "Type mismatch: the period " + from + " - " + to);
  LocalTime last = end->time;
  if (!end->has_time) last.hour = 23, last.minute = 59, last.second = 59;
  return {" AND InputDate >= ? AND InputDate <= ?",
          {general_date(start->time), general_date(last)}};
}

store::Params with(store::Params params, const Period& period) {
  params.insert(params.end(), period.params.begin(), period.params.end());
  return params;
}

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string without_quotes(std::string s) {
  std::erase(s, '\'');
  std::erase(s, '"');
  return s;
}

class Run {
 public:
  explicit Run(front::Context& ctx) : ctx_(ctx), out_(ctx.response()) {}

  void line(const std::string& s) { out_.write(s + "\r\n"); }

  void progress_box() {
    for (const char* l : kProgressBox)
      line(l ? l : "<LEGEND><B>" + front::lang(ctx_, "NewsSave_Ref_Title") + "</B></LEGEND>");
  }

  void script(const std::string& body) {
    out_.flush();
    line("<script>");
    line(body);
    line("</script>");
    out_.flush();
  }

  // One article done: the bar, then the article's line with `key`.
  void article_line(const char* key, const std::string& title, long counter, long total) {
    out_.flush();
    line("<script>img2.width=" + fixed(400.0 * counter / total, 5) + ";");
    line("txt2.innerHTML=\"" + front::lang(ctx_, "NewsSave_Ref_1") + std::to_string(total) +
         "<br>" + front::lang(ctx_, key) + without_quotes(title) + "<br>" +
         front::lang(ctx_, "NewsSave_Specialty_CurrentTotal") + " " +
         fixed(100.0 * counter / total, 4) + "\" ;");
    line("</script>");
    out_.flush();
  }

 private:
  front::Context& ctx_;
  host::Response& out_;
};

struct Turn {
  pages::CategoryTurn category;
  std::vector<std::string> ids;
  std::string name, templet;
  long page_size = 0;
};

Turn read_turn(front::Context& ctx, const std::string& id) {
  store::Cursor row = ctx.db().query("SELECT * FROM Category WHERE CategoryID = ? LIMIT 1", {id});
  Turn t;
  t.category.chain = site::category_chain(row.field("CategoryParent").text(), id);
  t.ids = site::split_chain(t.category.chain);
  t.category.ext = row.field("FileExt").text();
  t.page_size = static_cast<long>(row.field("PageSize").integer());
  t.name = row.field("CategoryName").text();
  t.category.index_templet = row.field("CategoryIndexTemplet").text();
  t.category.sub_templet = row.field("CategorySubPageTemplet").text();
  t.category.category_path = row.field("CategoryPath").text();
  t.templet = row.field("NewsTemplet").text();
  return t;
}

void set_article(front::Context& ctx, const store::Cursor& row, const Turn& t) {
  ctx.article = pages::article_of_row(row);
  ctx.article.chain = t.ids;
  ctx.article.folder_path = t.category.folder_path;
  ctx.article.templet = t.templet;
  ctx.article.page_size = t.page_size;
}

}  // namespace

void refpages(front::Context& ctx) {
  front::guarded(ctx, "refpages", [&] {
    const host::Request& r = ctx.request();
    if (r.value("CategoryID").empty()) {
      front::succeed(ctx, "true", front::lang(ctx, "NewsSave_Ref_NotSelect"), 1, "", "");
      front::end_request();
    }
    Run run(ctx);
    run.progress_box();
    const Period period = period_of(r);
    const std::string types = r.value("reType");
    const auto ix = text::parse_number(r.value("ix"));
    long counter = ix && *ix > 1 ? static_cast<long>(*ix) : 0;

    const int selected = r.count("CategoryID");
    long total = 0;
    for (int i = 1; i <= selected; ++i) {
      const std::string id = r.item("CategoryID", i);
      store::Cursor c =
          ctx.db().query("SELECT CategoryParent FROM Category WHERE CategoryID = ? LIMIT 1", {id});
      const std::string chain = site::category_chain(c.field("CategoryParent").text(), id);
      total += static_cast<long>(
          ctx.db()
              .query("SELECT count(*) FROM News WHERE CategoryID = ?" + period.condition,
                     with({chain}, period))
              .field(0)
              .integer());
    }

    for (int i = 1; i <= selected; ++i) {
      Turn t = read_turn(ctx, r.item("CategoryID", i));
      run.script("txt1.innerHTML=\"" + front::lang(ctx, "NewsSave_Ref_6") + t.name + "\"");
      t.category.folder_path = site::make_category_folders(ctx, t.ids);
      ctx.article.page_size = t.page_size;
      pages::reupdatepageno(ctx, t.category.chain);
      if (types.find('1') != std::string::npos || types.find('5') != std::string::npos) {
        for (store::Cursor row =
                 ctx.db().query("SELECT * FROM News WHERE CategoryID = ?" + period.condition,
                                with({t.category.chain}, period));
             !row.eof(); row.next(), ++counter) {
          const std::string title = row.field("Title").text();
          if (types.find('1') != std::string::npos) {
            set_article(ctx, row, t);
            pages::repagination(ctx, {row.field("Content").text(), t.category.ext,
                                      t.category.folder_path, row.field("FileName").text(),
                                      row.field("DatePath").text(), t.templet, t.ids});
            run.article_line("NewsSave_Ref_2", title, counter, total);
          }
          if (types.find('5') != std::string::npos) {
            ctx.article.title = title;
            const auto folder = site::site_root_folder(ctx) /
                                (t.category.folder_path + row.field("DatePath").text());
            if (!ctx.files().folder_exists(folder)) ctx.files().create_folder(folder);
            pages::recreatereview(ctx, 1, t.category.folder_path, t.category.ext,
                                  row.field("DatePath").text(), row.field("FileName").text(), title,
                                  row.field("NewsID").text());
            run.article_line("NewsSave_Ref_7", title, counter, total);
          }
        }
      }
      run.script("txt2.innerHTML=\"" + front::lang(ctx, "NewsSave_Ref_3") + ";\"");
      pages::reupcategoryindex(ctx, t.category);
    }
    ctx.response().write("<script>img2.width=400;txt2.innerHTML=\"" +
                         front::lang(ctx, "NewsSave_Ref_1") + std::to_string(total) + "<br>" +
                         front::lang(ctx, "NewsSave_Ref_4") + "<br>" +
                         front::lang(ctx, "NewsSave_Ref_5") + "\";</script>");
    run.line("</FIELDSET>");
    if (types.find('4') != std::string::npos) pages::reupindex(ctx);
    ctx.response().write("<script>showpro.style.display = 'none';</script>");
    front::succeed(ctx, "false", front::lang(ctx, "NewsSave_Ref_Succeed"), 1, "", "");
  });
  front::end_request();
}

}  // namespace orvo::regen
