/*
 * Holds the demo's content as two constant tables and turns them into database rows and picture
 * files. insert_demo_site writes the categories with templates made for each, then the topic, the
 * shared templates and the articles. demo_picture_files walks the same article table, and the
 * picture name in a row is what ties the file to the image address in the article's body and
 * record. Page names are taken from the article dates, so the dates are more than text to show.
 */
#include "app/demo_site.h"

#include <string>

#include "app/demo_pictures.h"
#include "app/demo_theme.h"
#include "base/text.h"
#include "store/seed.h"

namespace orvo::app {

namespace {

// One category row. `parent` is the id of another row, or "0" at the top level; `path` and `name`
// also go into the templates made for the category.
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

// Finds the parent's path and name by comparing ids as strings, since == on two char pointers
// would compare addresses. Category 3 has parent "2" and gets "sports" and "Sports"; a parent of
// "0" matches no row, so both stay empty.
ThemeCategory theme_category(const Category& c) {
  ThemeCategory t{c.id, c.path, c.name, "", ""};
  for (const Category& parent : kCategories)
    if (std::string(parent.id) == c.parent) {
      t.parent_path = parent.path;
      t.parent_name = parent.name;
    }
  return t;
}

// One article with its picture. The texts are used as they stand: `body` is HTML, and
// `picture_text` is put both inside a quoted attribute and between tags, so it must hold no double
// quote and no markup.
struct Article {
  // The category ids from the top level down, joined by commas: "2,3" is Football below Sports.
  // The ids must be those in kCategories.
  const char* chain;
  const char* title;
  const char* summary;  // the short title, which the templates show as the summary
  const char* body;
  const char* picture;       // its file below /demo-pictures/
  Scene scene;               // what the picture shows
  const char* picture_text;  // the picture's alt text and caption
  // Must have the full form "2026-12-01 09:15:00", as the parts are cut out by position.
  const char* date;          // also gives the date folder and file name
  int clicks;
  const char* placements;  // NewsRate
  bool lead = false;       // recommended: the front page's lead story
};

// The order of the rows picks the colours, as demo_picture_files numbers the palettes by position:
// moving a row recolours pictures. The dates all differ; two articles of one category with the
// same date and time would get the same folder and file name. A title with "snow" or "ski" in it
// also marks its article as a winter one.
constexpr Article kArticles[] = {
    {"1", "City council approves the new library",
     "A reading room by the river, open every day of the week, by the end of next year.",
     "<p>The council voted to build a new public library by the river.</p><p>The building "
     "will hold a reading room, a children's floor and a hall for evening talks. Work starts "
     "in the spring.</p>",
     "library.svg", Scene::Building, "Drawing of the planned library, a building with four columns",
     "2026-12-01 09:15:00", 120, "123"},
    {"1", "Night trains return to the coast line",
     "After two years without them, sleeper trains run three nights a week from Friday.",
     "<p>Night trains run again from Friday, after two years.</p><p>The first train leaves "
     "the central station at ten in the evening and reaches the coast at dawn.</p>",
     "night-train.svg", Scene::NightTrain, "A red train with lit windows under a full moon",
     "2026-12-03 18:40:10", 85, "123"},
    {"1", "Heavy snow closes mountain passes",
     "Three passes stay closed until the weekend; the valley roads are open with chains.",
     "<p>Three passes are closed until the weekend.</p><p>Crews clear the roads day and night, "
     "and the bus to the upper villages runs on the valley road.</p>",
     "snow-passes.svg", Scene::Mountains, "Two mountains with snow on their peaks",
     "2026-12-05 07:05:30", 230, "123"},
    {"1", "Market hall reopens after repairs",
     "New roof, new stalls and the old clock back on the wall: the hall opens on Saturday.",
     "<p>The market hall opens its doors again on Saturday.</p><p>Sixty traders return, and "
     "the hall keeps its evening market on Thursdays.</p>",
     "market-hall.svg", Scene::Building, "The market hall's front with its pointed roof",
     "2026-12-08 11:20:00", 40, "2", true},
    {"1", "New bicycle lanes on the main avenue",
     "Four kilometres of protected lanes link the station with the university.",
     "<p>Four kilometres of protected lanes are finished.</p><p>A low kerb keeps cars out of "
     "the green lanes on both sides of the avenue.</p>",
     "bicycle-lanes.svg", Scene::Avenue, "The main avenue with a green bicycle lane on each side",
     "2026-12-12 14:00:45", 64, "12"},
    {"2", "Marathon draws a record field",
     "Twelve thousand runners, the most the city race has ever seen, set off at dawn.",
     "<p>More than twelve thousand runners started this morning.</p><p>The winner crossed the "
     "line in two hours and nine minutes, a course record.</p>",
     "marathon.svg", Scene::Avenue, "The race's avenue, lined with trees", "2026-12-02 10:30:00",
     150, "123"},
    {"2", "Local swimmer sets a national record",
     "Half a second off the 200 metres record, in the pool where she learned to swim.",
     "<p>The 200 metres record fell by half a second.</p><p>She now aims for the European "
     "championships in the summer.</p>",
     "swimmer.svg", Scene::Pool, "A swimmer in a lane of the city pool", "2026-12-06 20:10:05", 98,
     "123"},
    {"2", "Ski season opens early", "Cold nights and fresh snow let the lifts run a week early.",
     "<p>The first lifts run a week before the usual date.</p><p>Day passes cost the same as "
     "last winter.</p>",
     "ski-season.svg", Scene::Mountains, "Snowy mountains above the ski runs",
     "2026-12-10 08:00:00", 77, "2"},
    {"2,3", "Derby ends in a late draw",
     "A header in the last minute kept the points shared in a full stadium.",
     "<p>An equaliser in the last minute kept the points shared.</p><p>Both sides stay level "
     "in the table before the winter break.</p>",
     "derby.svg", Scene::Pitch, "A football pitch seen from above, the ball near the centre circle",
     "2026-12-04 21:55:00", 310, "123"},
    {"2,3", "Club signs a young goalkeeper",
     "The nineteen-year-old comes from the youth team of a rival club.",
     "<p>The nineteen-year-old joins on a four-year contract.</p><p>He trains with the first "
     "team from January.</p>",
     "goalkeeper.svg", Scene::Goal, "A goalkeeper in front of the net", "2026-12-07 13:45:20", 120,
     "3"},
    {"2,3", "Cup quarter-final draw announced",
     "The home side meets last year's finalist at home in February.",
     "<p>The home side meets last year's finalist.</p><p>Tickets go on sale to season ticket "
     "holders first.</p>",
     "cup-draw.svg", Scene::Trophy, "The cup's golden trophy", "2026-12-11 12:00:00", 205, "123"},
    {"2,3", "Stadium roof to be finished by spring",
     "The last steel arches are in place; the roof closes over the stands in April.",
     "<p>Work on the new roof is on schedule.</p><p>The stands stay open for every home match "
     "while the builders work.</p>",
     "stadium-roof.svg", Scene::Stadium, "The stadium's new arched roof over the pitch",
     "2026-12-14 16:30:00", 33, "123"},
};

// "2026-12-01 09:15:00" gives the date folder "20261201" and the file name "091500".
std::string date_folder_of(const std::string& date) {
  // Takes positions 0 to 3, 5 to 6 and 8 to 9, which leaves out the hyphens.
  return date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
}
std::string file_name_of(const std::string& date) {
  // Hours, minutes and seconds start at 11, 14 and 17. A date without a time has only 10
  // characters, and substr would throw std::out_of_range.
  return date.substr(11, 2) + date.substr(14, 2) + date.substr(17, 2);
}

// The body as the editor stores it: the picture first, with its size, so the
// page does not move when it arrives.
std::string body_of(const Article& a) {
  // The address starts with "/" so that it works from a page in any folder. The width and height
  // match the 640 by 360 that demo_picture draws.
  return std::string("<figure><img src=\"/demo-pictures/") + a.picture + "\" alt=\"" +
         a.picture_text + "\" width=\"640\" height=\"360\"><figcaption>" + a.picture_text +
         "</figcaption></figure>" + a.body;
}

}  // namespace

std::vector<DemoPicture> demo_picture_files() {
  std::vector<DemoPicture> files;
  int palette = 0;
  // The path has no leading "/", unlike the address in the page: the caller joins it to the site
  // root, and an absolute path on the right of that join would replace the root. The palette
  // number just counts up, and demo_picture wraps it: the sixth article has number 5 and gets
  // palette 5 % 3 = 2.
  for (const Article& a : kArticles)
    files.push_back({std::string("demo-pictures/") + a.picture, demo_picture(a.scene, palette++)});
  return files;
}

void insert_demo_site(store::Database& db) {
  for (const Category& c : kCategories) {
    // Worked out once, so that the three templates of a category agree on its path, name and
    // parent.
    const ThemeCategory t = theme_category(c);
    store::seed::demo_category(
        db, {c.id, c.parent, c.path, c.name, article_page_template(t), category_index_template(t),
             category_sub_page_template(t), c.up_parent});
  }
  store::seed::demo_topic(
      db, "Winter in the city",
      topic_page_template("Winter in the city",
                          "Snow on the mountain passes and the first lifts of the season: the "
                          "winter's stories in one place."));
  store::seed::demo_templates(db, front_page_template(), review_page_template(),
                              search_page_template());

  for (const Article& a : kArticles) {
    const std::string date = a.date;
    // Looks for the letters anywhere in the lower-cased title, not for whole words, so "risking"
    // would count as well. In the table it picks "Heavy snow closes mountain passes" and "Ski
    // season opens early".
    const bool winter = text::to_lower(a.title).find("snow") != std::string::npos ||
                        text::to_lower(a.title).find("ski") != std::string::npos;
    // The values go by position, so their order must follow the fields of the seed's record. Chain
    // "1" gets "city", while "2" and "2,3" both get "sport". The picture address has the same
    // leading "/" as in body_of, and `lead` is passed as -1 for true and 0 for false.
    store::seed::demo_article(
        db,
        {a.chain, a.title, body_of(a), std::string(a.chain) == "1" ? "city" : "sport", date,
         a.clicks, file_name_of(date), date_folder_of(date), winter ? 1 : 0, a.placements,
         a.summary, std::string("/demo-pictures/") + a.picture, a.picture_text, a.lead ? -1 : 0});
  }
}

}  // namespace orvo::app
