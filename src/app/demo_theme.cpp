#include "app/demo_theme.h"

namespace orvo::app {

std::string ThemeCategory::folder() const {
  return "/" + (top() ? "" : parent_path + "/") + path + "/";
}

namespace {

struct Section {
  const char* path;  // from the site root, "" for the front page
  const char* name;
};
constexpr Section kSections[] = {{"/news/index.htm", "News"},
                                 {"/sports/index.htm", "Sports"},
                                 {"/sports/football/index.htm", "Football"},
                                 {"/special/winter.htm", "Winter"}};

// `<head>` up to its end; `extra` goes before the stylesheet (a description,
// the head tags of article pages), `feeds` after it.
std::string head(const std::string& title, const std::string& extra, const std::string& feeds) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         title + "</title>\n" + extra +
         "<link rel=\"icon\" href=\"/favicon.ico\">\n"
         "<link href=\"/site.css\" rel=\"stylesheet\">\n" +
         feeds + "\n</head>\n";
}

// Article and category pages name their feeds with the engine's tag; the
// pages of the scripts and topics name the site's.
const std::string kFeedLinks = "[qx:feedlinks]";
const std::string kSiteFeed =
    "<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Demo news\" "
    "href=\"/rss.xml\">";

std::string description(const std::string& text) {
  return "<meta name=\"description\" content=\"" + text + "\">\n";
}

// The search box: `value` is what it shows (the search page fills in the
// words searched for).
std::string search_form(const std::string& value) {
  return "<form class=\"search\" role=\"search\" action=\"/search.asp\" method=\"get\">"
         "<label for=\"search-words\">Search the site</label>"
         "<input id=\"search-words\" type=\"search\" name=\"keyword\" value=\"" +
         value + "\"><button>Search</button></form>";
}

// The masthead of every page; `current` is the section the page belongs to.
std::string masthead(const std::string& current, bool front = false,
                     const std::string& search_value = "") {
  std::string nav;
  for (const Section& s : kSections)
    nav += std::string("<li><a href=\"") + s.path + "\"" +
           (current == s.path ? " aria-current=\"page\"" : "") + ">" + s.name + "</a></li>";
  const std::string brand =
      front ? "<h1 class=\"brand\">Demo news</h1>" : "<a class=\"brand\" href=\"/\">Demo news</a>";
  // The motto on the front page only: every byte of a template is written
  // into each of its pages.
  const std::string motto =
      front ? "<p class=\"motto\">News of the city and its sports, written with orvopro</p>" : "";
  return "<body>\n<a class=\"skip\" href=\"#main\">Skip to the stories</a>\n"
         "<header class=\"masthead\"><div class=\"wrap\">" +
         brand + motto + "<nav aria-label=\"Sections\"><ul>" + nav + "</ul></nav>" +
         search_form(search_value) + "</div></header>\n";
}

std::string footer(const std::string& updated) {
  return "<footer class=\"site-foot\"><div class=\"wrap\"><p>The demo site of orvopro, "
         "made of templates in its tag language.</p><p><a href=\"/rss.xml\">RSS feed</a> · <a "
         "href=\"/sitemap.xml\">Sitemap</a>" +
         updated + "</p></div></footer>\n</body>\n</html>";
}

// The front page's time of writing. Only there: a category page written by a
// change and the same page of a regeneration are meant to be the same file.
const std::string kUpdated = " · Updated <time>[qx:lastupdate]</time>";

// The date and time of a list item (list items' date tags are zero-padded).
const std::string kItemTime =
    "<time datetime=\"[qx:year]-[qx:month]-[qx:day] [qx:hour]:[qx:minute]\">[qx:year]-[qx:month]-"
    "[qx:day] [qx:hour]:[qx:minute]</time>";

// A story with its picture: lists of it ask for "pic", so every item has one.
// `heading` is the level of its title, `lazy` leaves the picture until it
// is near the screen.
std::string card(const char* heading, bool lazy) {
  return std::string(
             "<article class=\"card\"><img src=\"[qx:picpath]\" alt=\"[qx:depict]\" "
             "width=\"640\" height=\"360\"") +
         (lazy ? " loading=\"lazy\"" : "") + "><" + heading +
         "><a href=\"[qx:newspath]\">[qx:title]</a></" + heading +
         "><p class=\"summary\">[qx:stitle]</p><p class=\"meta\">" + kItemTime + "</p></article>";
}

// A story in a list, with its section and summary, any story (no picture).
const std::string kStoryItem =
    "<li><p class=\"kicker\"><a href=\"[qx:categorypath]\">[qx:categoryname]</a></p><p "
    "class=\"headline\"><a href=\"[qx:newspath]\">[qx:title]</a></p><p "
    "class=\"summary\">[qx:stitle]</p>"
    "<p class=\"meta\">" +
    kItemTime + "</p></li>";

// The same in a list of one category's stories, which needs no section name.
const std::string kSectionItem =
    "<li><p class=\"headline\"><a href=\"[qx:newspath]\">[qx:title]</a></p><p "
    "class=\"summary\">[qx:stitle]</p><p class=\"meta\">" +
    kItemTime + "</p></li>";

std::string breadcrumb(const ThemeCategory& c) {
  std::string bar = "<a href=\"/\">Home</a> > ";
  if (!c.top()) bar += "<a href=\"/" + c.parent_path + "/index.htm\">" + c.parent_name + "</a> > ";
  return "<nav class=\"crumbs\" aria-label=\"Breadcrumb\"><p>" + bar + c.name + "</p></nav>\n";
}

std::string section_of(const ThemeCategory& c) {
  return c.folder() + "index.htm";
}

// A section block of the front page: the newest stories of category `id`
// that have a picture.
std::string section_block(const char* id, const char* path, const char* name, bool with_subs) {
  return std::string("<section class=\"section\" aria-labelledby=\"section-") + id +
         "\"><h2 id=\"section-" + id + "\"><a href=\"" + path + "\">" + name +
         "</a></h2><div class=\"cards\">[qx:loop qx:categoryid=" + id +
         ",qx:newscount=3,qx:newstype=" + (with_subs ? "udlNews|" : "") + "pic]" +
         card("h3", true) + "[/qx:loop]</div></section>\n";
}

}  // namespace

// Lists by placement (NewsRate): 1 the front page's headlines, 2 a category's
// index page, 3 a sub-category's; the lead is the newest recommended story
// with a picture.
std::string front_page_template() {
  return head("Demo news: the city and its sports",
              description("The newest stories of the city and its sports: news, sports and "
                          "football, the most read and the winter topic."),
              kFeedLinks) +
         masthead("", true) +
         "<main id=\"main\" class=\"wrap front\">\n<div class=\"stories\">\n"
         "<section class=\"lead-story\" aria-label=\"Lead story\">[qx:loop "
         "qx:newscount=1,qx:newstype=aunews|pic]<article class=\"lead\"><img "
         "src=\"[qx:picpath]\" alt=\"[qx:depict]\" width=\"640\" height=\"360\"><div><p "
         "class=\"kicker\"><a href=\"[qx:categorypath]\">[qx:categoryname]</a></p><h2><a "
         "href=\"[qx:newspath]\">[qx:title]</a></h2><p class=\"summary\">[qx:stitle]</p><p "
         "class=\"meta\">" +
         kItemTime +
         "</p></div></article>[/qx:loop]</section>\n"
         "<section aria-labelledby=\"headlines\"><h2 id=\"headlines\">Headlines</h2>"
         "<ul class=\"stories-list\">[qx:loop qx:newscount=6,qx:newstype=index]" +
         kStoryItem + "[/qx:loop]</ul></section>\n" +
         section_block("1", "/news/index.htm", "News", true) +
         section_block("2", "/sports/index.htm", "Sports", false) +
         section_block("3", "/sports/football/index.htm", "Football", false) +
         "</div>\n<aside class=\"side\">\n<section class=\"box\" aria-labelledby=\"most-read\">"
         "<h2 id=\"most-read\">Most read</h2><ol class=\"ranked\">[qx:loop "
         "qx:newscount=5,qx:newstype=hotnews]<li><a href=\"[qx:newspath]\">[qx:title]</a> <span "
         "class=\"meta\">[qx:click] reads</span></li>[/qx:loop]</ol></section>\n"
         "<section class=\"box topic-box\" aria-labelledby=\"topic\"><h2 id=\"topic\">Topic: "
         "Winter in the city</h2><p>Snow on the passes, the first lifts of the season: the "
         "winter's stories in one place.</p><p><a href=\"/special/winter.htm\">Every story of "
         "the winter topic</a></p></section>\n</aside>\n</main>\n" +
         footer(kUpdated);
}

std::string category_index_template(const ThemeCategory& c) {
  const std::string placement = c.top() ? "cindex" : "scindex";
  return head(c.name + " - Demo news",
              description("The newest stories of " + c.name + " on Demo news."), kFeedLinks) +
         masthead(section_of(c)) + "<main id=\"main\" class=\"wrap\">\n" + breadcrumb(c) + "<h1>" +
         c.name + "</h1>\n<div class=\"lead-story\">[qx:loop qx:categoryid=" + c.id +
         ",qx:newscount=1,qx:newstype=" + placement + "|" + (c.top() ? "udlNews|" : "") + "pic]" +
         card("h2", false) +
         "[/qx:loop]</div>\n<section aria-labelledby=\"latest\"><h2 id=\"latest\">Latest</h2>"
         "<ul class=\"stories-list\">[qx:loop qx:categoryid=" +
         c.id + ",qx:newscount=10,qx:newstype=" + placement + (c.top() ? "|udlNews" : "") + "]" +
         kStoryItem +
         "[/qx:loop]</ul></section>\n<section aria-labelledby=\"most-read\"><h2 "
         "id=\"most-read\">Most read</h2><ol class=\"ranked\">[qx:loop qx:categoryid=" +
         c.id +
         ",qx:newscount=5,qx:newstype=hotnews]<li><a href=\"[qx:newspath]\">[qx:title]</a> "
         "<span class=\"meta\">[qx:click] reads</span></li>[/qx:loop]</ol></section>\n"
         "<p class=\"more\"><a href=\"[qx:more]\">Every story of " +
         c.name + ", page by page</a> · <a href=\"rss.xml\">RSS feed of " + c.name +
         "</a></p>\n</main>\n" + footer("");
}

std::string category_sub_page_template(const ThemeCategory& c) {
  return head(c.name + ": every story - Demo news",
              description("Every story of " + c.name + " on Demo news, page by page."),
              kFeedLinks) +
         masthead(section_of(c)) + "<main id=\"main\" class=\"wrap\">\n" + breadcrumb(c) + "<h1>" +
         c.name +
         ": every story</h1>\n<ul class=\"stories-list\">[qx:loop "
         "qx:newscount=20,qx:newstype=udlNews]" +
         kSectionItem +
         "[/qx:loop]</ul>\n<nav class=\"pager\" aria-label=\"Pages\"><a "
         "href=\"[qx:ascendpage]\">Previous (newer stories)</a> <a href=\"[qx:nextpage]\">Next "
         "(older stories)</a></nav>\n</main>\n" +
         footer("");
}

// Date tags of article pages are unpadded; "[qx:datetime]" is the padded form.
std::string article_page_template(const ThemeCategory& c) {
  // The engine's head tags: a plain title, the description, canonical
  // address, Open Graph, Twitter card and JSON-LD, and the feeds.
  return head("[qx:plaintitle] - " + c.name + " - Demo news", "[qx:headmeta]\n", kFeedLinks) +
         masthead(section_of(c)) +
         "<main id=\"main\" class=\"wrap\">\n<nav class=\"crumbs\" "
         "aria-label=\"Breadcrumb\"><p>[qx:navigation]</p></nav>\n"
         "<article class=\"story\">\n<header><h1>[qx:title]</h1>\n<p "
         "class=\"standfirst\">[qx:stitle]</p>\n<p class=\"byline\">By [qx:author] · "
         "[qx:source] · <time datetime=\"[qx:datetime]\">[qx:datetime]</time> · Read "
         "[qx:click] times</p></header>\n<div class=\"body\">[qx:content]</div>\n"
         "<p class=\"tags\">Keywords: [qx:keyword]</p>\n</article>\n"
         "<section class=\"related\" aria-labelledby=\"related\"><h2 id=\"related\">Related "
         "stories</h2><ul>[qx:correlation qx:newscount=5]<li><a "
         "href=\"[qx:newspath]\">[qx:title]</a> <time "
         "datetime=\"[qx:datetime]\">[qx:datetime]</time></li>[/qx:correlation]</ul></section>\n"
         "<section class=\"reviews\" aria-labelledby=\"reviews\"><h2 id=\"reviews\">Readers' "
         "reviews</h2><p><a href=\"[qx:reviewpath]\">Reviews ([qx:recount])</a> of this "
         "story</p>\n[qx:review]<p class=\"field\"><label for=\"review-name\">Your name</label>"
         "<input id=\"review-name\" name=\"ReviewName\" autocomplete=\"name\" maxlength=\"50\">"
         "</p><p class=\"field\"><label for=\"review-text\">Your review</label><textarea "
         "id=\"review-text\" name=\"ReviewContent\" rows=\"4\" required></textarea></p><p>"
         "<button>Send</button></p>[/qx:review]</section>\n</main>\n" +
         footer("");
}

// Review pages match their tags in any letter case; review items' own date
// tags are unpadded, "[QX:Datetime]" is the padded form.
std::string review_page_template() {
  return head("Reviews: [QX:Title] - Demo news",
              description("What readers wrote about [QX:Title]."), kSiteFeed) +
         masthead("") +
         "<main id=\"main\" class=\"wrap\">\n<h1>Reviews of <a "
         "href=\"[QX:Newspath]\">[QX:Title]</a> ([QX:AllReviewCount])</h1>\n<ul "
         "class=\"review-list\">[QX:Loop]<li><b>[QX:ReviewName]</b> <time "
         "datetime=\"[QX:Datetime]\">[QX:Datetime]</time><p>[QX:Content]</p></li>[/QX:Loop]</ul>\n"
         "<nav class=\"pager\" aria-label=\"Pages\"><a href=\"[QX:AscendPage]\">Previous</a> "
         "<a href=\"[QX:NextPage]\">Next</a></nav>\n"
         "<section class=\"reviews\" aria-labelledby=\"write\"><h2 id=\"write\">Write a "
         "review</h2>[QX:Review]<p class=\"field\"><label for=\"review-name\">Your "
         "name</label><input id=\"review-name\" name=\"ReviewName\" autocomplete=\"name\" "
         "maxlength=\"50\"></p><p class=\"field\"><label for=\"review-text\">Your "
         "review</label><textarea id=\"review-text\" name=\"ReviewContent\" rows=\"4\" "
         "required></textarea></p><p><button>Send</button></p>[/QX:Review]</section>\n"
         "</main>\n" +
         footer("");
}

std::string topic_page_template(const std::string& title, const std::string& intro) {
  return head(title + " - Demo news", description(intro), kSiteFeed) +
         masthead("/special/winter.htm") +
         "<main id=\"main\" class=\"wrap\">\n<nav class=\"crumbs\" "
         "aria-label=\"Breadcrumb\"><p><a href=\"/\">Home</a> > Topic</p></nav>\n<h1>" +
         title + "</h1>\n<p class=\"standfirst\">" + intro +
         "</p>\n<ul class=\"stories-list\">[qx:loop qx:newscount=20,qx:newstype=ztnews]" +
         kStoryItem + "[/qx:loop]</ul>\n</main>\n" + footer("");
}

// The search page's own tags (reader/search_templet.h); values come escaped.
std::string search_page_template() {
  return head("Search: [qx:keyword] - Demo news", description("Search the stories of Demo news."),
              kSiteFeed) +
         masthead("", false, "[qx:keyword]") +
         "<main id=\"main\" class=\"wrap\">\n<nav class=\"crumbs\" "
         "aria-label=\"Breadcrumb\"><p><a href=\"/\">Home</a> > Search</p></nav>\n"
         "<h1>Search</h1>\n<p class=\"meta\">[qx:message]</p>\n<ul "
         "class=\"stories-list\">[qx:loop]<li><p class=\"kicker\"><a "
         "href=\"[qx:categorypath]\">[qx:categoryname]</a></p><p class=\"headline\"><a "
         "href=\"[qx:newspath]\">[qx:title]</a></p><p class=\"summary\">[qx:snippet]</p><p "
         "class=\"meta\"><time datetime=\"[qx:datetime]\">[qx:datetime]</time></p></li>"
         "[/qx:loop]</ul>\n<nav class=\"pager\" aria-label=\"Pages\">[qx:pagelinks]</nav>\n"
         "</main>\n" +
         footer("");
}

}  // namespace orvo::app
