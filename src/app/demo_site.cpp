#include "app/demo_site.h"

#include <string>

#include "base/text.h"
#include "store/seed.h"

namespace orvo::app {

namespace {

std::string feed_link(const std::string& feed) {
  return "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"RSS\" href=\"" + feed +
         "\">";
}

// `head`: what the head holds after the stylesheet, the site's feed by default.
std::string page(const std::string& title, const std::string& body,
                 const std::string& head = feed_link("/rss.xml")) {
  return "<html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
         title + "</title><link href=\"/site.css\" rel=\"stylesheet\">" + head +
         "</head>\n<body>\n" + body + "\n</body></html>";
}

const std::string kSearchForm =
    "<form action=\"/search.asp\" method=\"get\"><input name=\"keyword\" size=\"20\"> "
    "<button>Search</button></form>";

const std::string kItem =
    "<li><a href=\"[qx:newspath]\">[qx:title]</a> "
    "<small>[qx:year]-[qx:month]-[qx:day]</small></li>";

// The head tags for readers' tools show a site owner how a theme uses them.
std::string article_template(const std::string& category) {
  return page(
      "[qx:plaintitle] - " + category,
      "<p>[qx:navigation]</p>\n<h1>[qx:title]</h1>\n<h2>[qx:stitle]</h2>\n"
      "<p><small>[qx:year]-[qx:month]-[qx:day] [qx:hour]:[qx:minute] | [qx:author] | "
      "[qx:source] | Read [qx:click] times | Keywords: [qx:keyword]</small></p>\n"
      "<div>[qx:content]</div>\n"
      "<h3>Related</h3><ul>[qx:correlation qx:newscount=5]<li><a "
      "href=\"[qx:newspath]\">[qx:title]</a>"
      "</li>[/qx:correlation]</ul>\n"
      "<p><a href=\"[qx:reviewpath]\">Reviews ([qx:recount])</a></p>\n"
      "[qx:review]<p>Your name <input name=ReviewName> <textarea name=ReviewContent></textarea> "
      "<button>Send</button></p>[/qx:review]\n" +
          kSearchForm,
      "\n[qx:headmeta]\n[qx:feedlinks]");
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

// The engine's category bar has a fixed Chinese home text; the English demo
// writes its own, with root-relative links that hold under any address.
std::string breadcrumb(const Category& c) {
  std::string bar = "<a href=\"/\">Home</a> > ";
  for (const Category& parent : kCategories)
    if (std::string(parent.id) == c.parent)
      bar += "<a href=\"/" + std::string(parent.path) + "/index.htm\">" + parent.name + "</a> > ";
  return "<p>" + bar + c.name + "</p>";
}

// A category's feed lies in its folder.
std::string feed_of(const Category& c) {
  std::string folder = "/";
  for (const Category& parent : kCategories)
    if (std::string(parent.id) == c.parent) folder += std::string(parent.path) + "/";
  return folder + c.path + "/rss.xml";
}

// Top categories list placement 2, with their sub-categories' articles;
// sub-categories list placement 3.
std::string index_template(const Category& c) {
  const bool top = std::string(c.parent) == "0";
  const std::string id = c.id;
  return page(
      c.name,
      breadcrumb(c) + "\n<h1>" + c.name + "</h1>\n<h2>Latest (placement " + (top ? "2" : "3") +
          ")</h2>\n<ul>[qx:loop qx:categoryid=" + id +
          ",qx:newscount=10,qx:titlenum=60,qx:newstype=" + (top ? "cindex|udlNews" : "scindex") +
          "]" + kItem + "[/qx:loop]</ul>\n<h2>Most read (every article)</h2>\n<ul>[qx:loop " +
          "qx:categoryid=" + id + ",qx:newscount=5,qx:newstype=hotnews]" + kItem +
          "[/qx:loop]</ul>\n<p><a href=\"[qx:more]\">Every article, page by page</a> | <a "
          "href=\"rss.xml\">RSS feed</a></p>\n" +
          kSearchForm,
      feed_link(feed_of(c)));
}

std::string sub_page_template(const Category& c) {
  return page(std::string(c.name) + " - every article",
              breadcrumb(c) + "\n<h1>" + c.name +
                  "</h1>\n<h2>Every article, page by page</h2>\n<ul>[qx:loop "
                  "qx:newscount=20,qx:newstype=udlNews]" +
                  kItem +
                  "[/qx:loop]</ul>\n<p><a href=\"[qx:ascendpage]\">Previous (newer)</a> | "
                  "<a href=\"[qx:nextpage]\">Next (older)</a></p>",
              feed_link(feed_of(c)));
}

const std::string kReviewBody =
    "<h1>Reviews of <a href=\"[qx:newspath]\">[qx:title]</a> ([qx:allreviewcount])</h1>\n"
    "<ul>[qx:loop]<li><b>[QX:ReviewName]</b> [QX:Year]-[QX:Month]-[QX:Day]: "
    "[QX:Content]</li>[/qx:loop]</ul>\n"
    "<p><a href=\"[qx:ascendpage]\">Previous</a> | <a href=\"[qx:nextpage]\">Next</a></p>\n"
    "[qx:review]<p>Your name <input name=ReviewName> <textarea name=ReviewContent></textarea> "
    "<button>Send</button></p>[/qx:review]";

const std::string kIndexBody =
    "<h1>Demo news</h1>\n"
    "<p>Each list shows the approved articles whose placement (NewsRate) is ticked: 1 the site "
    "index, 2 a category's index page, 3 a sub-category's index page.</p>\n"
    "<h2>Headlines (placement 1)</h2><ul>[qx:loop qx:newscount=10,qx:newstype=index]" +
    kItem +
    "[/qx:loop]</ul>\n<h2>Most read (every article)</h2><ul>[qx:loop "
    "qx:newscount=5,qx:newstype=hotnews]" +
    kItem +
    "[/qx:loop]</ul>\n<h2>Sections</h2><ul><li><a href=\"/news/index.htm\">News</a></li>"
    "<li><a href=\"/sports/index.htm\">Sports</a></li>"
    "<li><a href=\"/sports/football/index.htm\">Football</a></li>"
    "<li><a href=\"/special/winter.htm\">Topic: Winter in the city</a></li></ul>\n"
    "<p><small>Updated [qx:lastupdate]</small> | <a href=\"/rss.xml\">RSS feed</a> | <a "
    "href=\"/sitemap.xml\">Sitemap</a></p>\n" +
    kSearchForm;

struct Article {
  const char* chain;
  const char* title;
  const char* body;
  const char* date;  // also gives the date folder and file name
  int clicks;
  const char* placements;  // NewsRate
};

constexpr Article kArticles[] = {
    {"1", "City council approves the new library",
     "<p>The council voted to build a new public library by the river.</p>", "2026-12-01 09:15:00",
     120, "123"},
    {"1", "Night trains return to the coast line",
     "<p>Night trains run again from Friday, after two years.</p>", "2026-12-03 18:40:10", 85,
     "123"},
    {"1", "Heavy snow closes mountain passes", "<p>Three passes are closed until the weekend.</p>",
     "2026-12-05 07:05:30", 230, "123"},
    {"1", "Market hall reopens after repairs",
     "<p>The market hall opens its doors again on Saturday.</p>", "2026-12-08 11:20:00", 40, "2"},
    {"1", "New bicycle lanes on the main avenue",
     "<p>Four kilometres of protected lanes are finished.</p>", "2026-12-12 14:00:45", 64, "12"},
    {"2", "Marathon draws a record field",
     "<p>More than twelve thousand runners started this morning.</p>", "2026-12-02 10:30:00", 150,
     "123"},
    {"2", "Local swimmer sets a national record",
     "<p>The 200 metres record fell by half a second.</p>", "2026-12-06 20:10:05", 98, "123"},
    {"2", "Ski season opens early", "<p>The first lifts run a week before the usual date.</p>",
     "2026-12-10 08:00:00", 77, "2"},
    {"2,3", "Derby ends in a late draw",
     "<p>An equaliser in the last minute kept the points shared.</p>", "2026-12-04 21:55:00", 310,
     "123"},
    {"2,3", "Club signs a young goalkeeper",
     "<p>The nineteen-year-old joins on a four-year contract.</p>", "2026-12-07 13:45:20", 120,
     "3"},
    {"2,3", "Cup quarter-final draw announced", "<p>The home side meets last year's finalist.</p>",
     "2026-12-11 12:00:00", 205, "123"},
    {"2,3", "Stadium roof to be finished by spring", "<p>Work on the new roof is on schedule.</p>",
     "2026-12-14 16:30:00", 33, "123"},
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
  for (const Category& c : kCategories)
    store::seed::demo_category(db, {c.id, c.parent, c.path, c.name, article_template(c.name),
                                    index_template(c), sub_page_template(c), c.up_parent});
  store::seed::demo_topic(
      db, "Winter in the city",
      page("Winter in the city",
           "<p><a href=\"/\">Home</a> > Topic</p>\n<h1>Winter in the city</h1>\n"
           "<h2>Articles of this topic</h2>\n<ul>[qx:loop qx:newscount=20,qx:newstype=ztnews]" +
               kItem + "[/qx:loop]</ul>"));
  store::seed::demo_templates(db, page("Demo news", kIndexBody),
                              page("Reviews: [qx:title]", kReviewBody));

  for (const Article& a : kArticles) {
    const std::string date = a.date;
    const bool winter = text::to_lower(a.title).find("snow") != std::string::npos ||
                        text::to_lower(a.title).find("ski") != std::string::npos;
    store::seed::demo_article(
        db, {a.chain, a.title, a.body, std::string(a.chain) == "1" ? "city" : "sport", date,
             a.clicks, file_name_of(date), date_folder_of(date), winter ? 1 : 0, a.placements});
  }
}

}  // namespace orvo::app
