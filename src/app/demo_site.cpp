#include "app/demo_site.h"

#include <string>

#include "base/text.h"

namespace orvo::app {

namespace {

std::string page(const std::string& title, const std::string& body) {
  return "<html><head><meta charset=\"utf-8\"><title>" + title +
         "</title><link href=\"/site.css\" rel=\"stylesheet\"></head>\n<body>\n" + body +
         "\n</body></html>";
}

const std::string kItem =
    "<li><a href=\"[qx:newspath]\">[qx:title]</a> "
    "<small>[qx:year]-[qx:month]-[qx:day]</small></li>";

std::string article_template(const std::string& category) {
  return page(
      "[qx:title] - " + category,
      "<p>[qx:navigation]</p>\n<h1>[qx:title]</h1>\n<h2>[qx:stitle]</h2>\n"
      "<p><small>[qx:year]-[qx:month]-[qx:day] [qx:hour]:[qx:minute] | [qx:author] | "
      "[qx:source]</small></p>\n<div>[qx:content]</div>\n"
      "<h3>Related</h3><ul>[qx:correlation qx:newscount=5]<li><a "
      "href=\"[qx:newspath]\">[qx:title]</a>"
      "</li>[/qx:correlation]</ul>\n"
      "<p><a href=\"[qx:reviewpath]\">Reviews ([qx:recount])</a></p>\n"
      "[qx:review]<p>Your name <input name=ReviewName> <textarea name=ReviewContent></textarea> "
      "<button>Send</button></p>[/qx:review]");
}

std::string index_template(const std::string& id, const std::string& name) {
  return page(name, "<p>[qx:navigation]</p>\n<h1>" + name + "</h1>\n<ul>[qx:loop qx:categoryid=" +
                        id + ",qx:newscount=10,qx:titlenum=60,qx:newstype=cindex]" + kItem +
                        "[/qx:loop]</ul>\n<h2>Most read</h2>\n<ul>[qx:loop qx:categoryid=" + id +
                        ",qx:newscount=5,qx:newstype=hotnews]" + kItem +
                        "[/qx:loop]</ul>\n<p>[qx:more]</p>");
}

std::string sub_page_template(const std::string& name) {
  return page(name + " - page", "<p>[qx:navigation]</p>\n<h1>" + name +
                                    "</h1>\n<ul>[qx:loop qx:newscount=20,qx:newstype=udlNews]" +
                                    kItem +
                                    "[/qx:loop]</ul>\n<p>[qx:ascendpage] [qx:nextpage]</p>");
}

struct Category {
  const char* id;
  const char* parent;
  const char* path;
  const char* name;
  const char* up_parent;
};

constexpr Category kCategories[] = {
    {"1", "0", "news", "News", ""},
    {"2", "0", "sports", "Sports", ""},
    {"3", "2", "football", "Football", "2"},
};

struct Article {
  const char* chain;
  const char* title;
  const char* body;
  const char* date;  // also gives the date folder and file name
  int clicks;
};

constexpr Article kArticles[] = {
    {"1", "City council approves the new library",
     "<p>The council voted to build a new public library by the river.</p>", "2026-12-01 09:15:00",
     120},
    {"1", "Night trains return to the coast line",
     "<p>Night trains run again from Friday, after two years.</p>", "2026-12-03 18:40:10", 85},
    {"1", "Heavy snow closes mountain passes", "<p>Three passes are closed until the weekend.</p>",
     "2026-12-05 07:05:30", 230},
    {"1", "Market hall reopens after repairs",
     "<p>The market hall opens its doors again on Saturday.</p>", "2026-12-08 11:20:00", 40},
    {"1", "New bicycle lanes on the main avenue",
     "<p>Four kilometres of protected lanes are finished.</p>", "2026-12-12 14:00:45", 64},
    {"2", "Marathon draws a record field",
     "<p>More than twelve thousand runners started this morning.</p>", "2026-12-02 10:30:00", 150},
    {"2", "Local swimmer sets a national record",
     "<p>The 200 metres record fell by half a second.</p>", "2026-12-06 20:10:05", 98},
    {"2", "Ski season opens early", "<p>The first lifts run a week before the usual date.</p>",
     "2026-12-10 08:00:00", 77},
    {"2,3", "Derby ends in a late draw",
     "<p>An equaliser in the last minute kept the points shared.</p>", "2026-12-04 21:55:00", 310},
    {"2,3", "Club signs a young goalkeeper",
     "<p>The nineteen-year-old joins on a four-year contract.</p>", "2026-12-07 13:45:20", 120},
    {"2,3", "Cup quarter-final draw announced", "<p>The home side meets last year's finalist.</p>",
     "2026-12-11 12:00:00", 205},
    {"2,3", "Stadium roof to be finished by spring", "<p>Work on the new roof is on schedule.</p>",
     "2026-12-14 16:30:00", 33},
};

// "2026-12-01 09:15:00" gives the date folder "20261201" and the file name "091500".
std::string date_folder_of(const std::string& date) {
  return date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
}
std::string file_name_of(const std::string& date) {
  return date.substr(11, 2) + date.substr(14, 2) + date.substr(17, 2);
}

}  // namespace

void insert_demo_site(store::Database& db) {
  for (const Category& c : kCategories) {
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, "
        "NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet, UpParentCategory) "
        "VALUES (?, ?, ?, ?, 'htm', 10, ?, ?, ?, ?)",
        {c.id, c.parent, c.path, c.name, article_template(c.name), index_template(c.id, c.name),
         sub_page_template(c.name), c.up_parent});
  }
  db.execute(
      "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (1, 'special', "
      "'htm')");
  db.execute(
      "INSERT INTO SpecialtyNews (SpecialtyID, Title, FileName, Content, InputDate) VALUES (1, ?, "
      "'winter', ?, "
      "'2026-12-01 08:00:00')",
      {"Winter in the city",
       page("Winter in the city",
            "<h1>Winter in the city</h1>\n<ul>[qx:loop qx:newscount=20,qx:newstype=ztnews]" +
                kItem + "[/qx:loop]</ul>")});
  const std::string index_body =
      "<h1>Demo news</h1>\n<h2>News</h2><ul>[qx:loop "
      "qx:categoryid=1,qx:newscount=5,qx:newstype=index]" +
      kItem +
      "[/qx:loop]</ul>\n<h2>Sports</h2><ul>[qx:loop "
      "qx:categoryid=2,qx:newscount=5,qx:newstype=index|udlNews]" +
      kItem +
      "[/qx:loop]</ul>\n<h2>Most read</h2><ul>[qx:loop qx:newscount=5,qx:newstype=hotnews]" +
      kItem + "[/qx:loop]</ul>\n<p><small>Updated [qx:lastupdate]</small></p>";
  db.execute("UPDATE IndexManage SET IndexTemplet = ?", {page("Demo news", index_body)});

  for (const Article& a : kArticles) {
    const std::string date = a.date;
    const bool winter = text::to_lower(a.title).find("snow") != std::string::npos ||
                        text::to_lower(a.title).find("ski") != std::string::npos;
    db.execute(
        "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, Source, Author, Editer, "
        "Click, "
        "FileName, DatePath, PageNo, Recommend, Auditing, InputUser, SpecialtyNewsID, TitleNews, "
        "NewsRate) "
        "VALUES (?, ?, ?, ?, ?, 'Demo desk', 'Demo author', 'admin', ?, ?, ?, 1, 0, -1, 'admin', "
        "?, 'false', '123')",
        {a.chain, a.title, a.body, std::string(a.chain) == "1" ? "city" : "sport", date, a.clicks,
         file_name_of(date), date_folder_of(date), winter ? 1 : 0});
  }
}

}  // namespace orvo::app
