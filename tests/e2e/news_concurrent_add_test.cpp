// Several editors adding articles to one category at the same time.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "e2e/http_fixture.h"
#include "store/database.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

// The product must stay a multiple of kPageSize: 8 * 25 = 200 articles fill exactly 20 pages of
// 10, and the last check expects no partly filled page.
constexpr int kEditors = 8, kArticlesEach = 25, kPageSize = 10;

// Gives each article a title of its own, such as "Story 3-7", so that a page file can be matched
// to the article it belongs to.
std::string title_of(int editor, int n) {
  return "Story " + std::to_string(editor) + "-" + std::to_string(n);
}

// The page named by the result box's link to the new article, below the site root.
std::string linked_page(const std::string& box, const std::string& root_url) {
  // If this finds nothing, the search on the next line starts at npos and fails too, so both cases
  // end in the empty result.
  const size_t from = box.find("<a href='" + root_url);
  const size_t to = box.find("' target=_blank>", from);
  if (from == std::string::npos || to == std::string::npos) return "";
  // 9 is the length of <a href=' in front of the address. As root_url ends in a slash, the result
  // is a relative path; with a leading slash, joining it to the site root would replace the root.
  const size_t start = from + 9 + root_url.size();
  return box.substr(start, to - start);
}

TEST(NewsConcurrentAdd, EveryArticleGetsItsOwnFilesAndNoPageHoldsMoreThanPageSize) {
  // All requests see the same second: the worst case for choosing free names.
  FixedClock clock{LocalTime{2004, 3, 5, 9, 30, 5}};
  // The fixture keeps using the clock by address, so the clock is declared first and outlives it.
  HttpFixture site(app::run_component, &clock);
  store::Database db = store::Database::open(site.paths().db);
  db.execute(
      "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
      "PageSize, NewsTemplet) VALUES (5, '0', 'wire', 'Wire', 'htm', ?, '<h1>[qx:title]</h1>')",
      {kPageSize});
  // All sessions are opened before the threads start, which then only read this vector.
  std::vector<std::string> cookies;
  for (int e = 0; e < kEditors; ++e) cookies.push_back(site.log_in());

  // Sized in advance, so each thread appends to its own inner vector and no lock is needed.
  std::vector<std::vector<std::string>> boxes(kEditors);
  std::vector<std::thread> editors;
  for (int e = 0; e < kEditors; ++e)
    editors.emplace_back([&, e] {
      // Each editor has its own client, so that the requests can overlap.
      httplib::Client client = site.client();
      for (int n = 0; n < kArticlesEach; ++n) {
        auto res = client.Post("/admin/news/NewsSave.asp", {{"Cookie", cookies[e]}},
                               httplib::Params{{"result", "ADD"},
                                               {"CategoryID", "5"},
                                               {"CategoryName", "Wire"},
                                               {"Title", title_of(e, n)},
                                               {"Content", "body"}});
        // A lost answer is recorded as text that fails the first check on the box after the join.
        boxes[e].push_back(res ? res->body : "no answer");
      }
    });
  // Joined before the boxes are read, and before an ASSERT can return from the test while threads
  // are still joinable.
  for (std::thread& t : editors) t.join();

  const std::string root_url = "http://127.0.0.1:" + std::to_string(site.port()) + "/";
  for (int e = 0; e < kEditors; ++e)
    for (int n = 0; n < kArticlesEach; ++n) {
      const std::string& box = boxes[e][n];
      ASSERT_NE(box.find("The article has been added."), std::string::npos) << box;
      EXPECT_EQ(box.find(" Error "), std::string::npos) << box;
      // The box links to the article's own page.
      const std::string page = linked_page(box, root_url);
      ASSERT_FALSE(page.empty()) << box;
      // Had two adds chosen the same file name, the later one would have overwritten the earlier,
      // and one title would be missing here.
      EXPECT_NE(read_file(site.paths().site_root / page).find("<h1>" + title_of(e, n) + "</h1>"),
                std::string::npos)
          << page;
    }

  std::set<std::string> names;
  int rows = 0;
  for (store::Cursor c = db.query("SELECT Title, DatePath, FileName FROM News"); !c.eof();
       c.next(), ++rows) {
    // Folder and file name together identify an article's page, so the set counts distinct pages
    // and not just distinct file names.
    const std::string name = c.field("DatePath").text() + "/" + c.field("FileName").text();
    names.insert(name);
    const fs::path file = site.paths().site_root / "wire" / (name + ".htm");
    EXPECT_NE(read_file(file).find("<h1>" + c.field("Title").text() + "</h1>"), std::string::npos)
        << name;
    // Each article also has a companion file, prefixed "qx-" and ending in "-1.htm", in the same
    // folder.
    EXPECT_TRUE(fs::exists(file.parent_path() / ("qx-" + c.field("FileName").text() + "-1.htm")))
        << name;
  }
  EXPECT_EQ(rows, kEditors * kArticlesEach);
  EXPECT_EQ(names.size(), static_cast<size_t>(rows));
  // Pages fill up to PageSize, one after the other.
  std::vector<int> per_page;
  // One count for each page number, in page order. Two adds that both saw the last free place
  // would give a page of 11 here.
  for (store::Cursor c =
           db.query("SELECT count(*) FROM News WHERE CategoryID = '5' GROUP BY PageNo ORDER BY "
                    "PageNo");
       !c.eof(); c.next())
    per_page.push_back(static_cast<int>(c.field(0).integer()));
  EXPECT_EQ(per_page, std::vector<int>(kEditors * kArticlesEach / kPageSize, kPageSize));
}

}  // namespace
}  // namespace orvo::testing
