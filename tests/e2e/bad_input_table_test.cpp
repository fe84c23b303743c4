// Every field of the administration page given values no form should send:
// empty, 1 MB long, not UTF-8, holding a NUL, negative, not a number, and
// markup. Each request is answered (never a 5xx) with a message or a sound
// result; markup never reaches the page raw; a refused form adds nothing,
// and no request touches an article it does not name.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/names_fixture.h"

namespace orvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkup = "<script>alert(1)</script>\"'><b>";

struct BadValue {
  const char* kind;
  std::string text;
};

std::vector<BadValue> bad_values() {
  return {{"empty", ""},
          {"huge", std::string(1 << 20, 'a')},
          {"not UTF-8", "\xff\xfe\xc3(\x80"},
          {"NUL", std::string("a\0b", 3)},
          {"negative", "-1"},
          {"not a number", "abc"},
          {"markup", kMarkup}};
}

// The form of one action, with `field` set to `value` (added when absent).
httplib::Params with(httplib::Params form, const std::string& field, const std::string& value) {
  form.erase(field);
  form.emplace(field, value);
  return form;
}

std::string without_trailer(const std::string& page) {
  return page.substr(page.find('\n') + 1);
}

class BadInputTable : public NamesTest {
 protected:
  // The row of `News` with this ID, every column as text.
  std::string row_of(const std::string& id) {
    store::Cursor row = db.query("SELECT * FROM News WHERE NewsID = ?", {id});
    std::string out;
    for (int i = 0; i < row.columns().size(); ++i) out += row.field(i).text() + "|";
    return out;
  }

  // The pages of an article, by path, each without its trailer line (the
  // regeneration run signs its pages with its own name).
  std::map<std::string, std::string> article_pages(const std::string& file_name) {
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::recursive_directory_iterator(public_root() / "news"))
      if (entry.is_regular_file() &&
          entry.path().filename().string().find(file_name) != std::string::npos)
        pages[entry.path().string()] = without_trailer(read_file(entry.path()));
    return pages;
  }
};

TEST_F(BadInputTable, EveryFieldOfTheAdministrationPage) {
  // Its title is shown by the regeneration's progress script.
  post(with(article("ADD", "3,17"), "Title", kMarkup));
  const std::string kept = db.query("SELECT max(NewsID) FROM News").field(0).text();
  const std::string kept_file =
      db.query("SELECT FileName FROM News WHERE NewsID = ?", {kept}).field(0).text();
  post(article("ADD", "3,17"));
  const std::string target = db.query("SELECT max(NewsID) FROM News").field(0).text();
  const std::string kept_row = row_of(kept);
  const auto kept_pages = article_pages(kept_file);
  ASSERT_FALSE(kept_pages.empty());

  const httplib::Params add = {{"result", "ADD"},          {"CategoryID", "3,17"},
                               {"CategoryName", "Sports"}, {"Title", "Story"},
                               {"Content", "<p>text</p>"}, {"Date", "2004-03-05 09:30:05"}};
  httplib::Params modify = add;
  modify.find("result")->second = "Modify";
  modify.emplace("NewsID", target);
  const httplib::Params list = {{"result", "exe"},      {"exe", "auditing"},
                                {"CategoryID", "3,17"}, {"CategoryName", "Sports"},
                                {"DelID", target},      {"NewCategory", "3"}};
  const httplib::Params regen = {{"result", "Ref"}, {"CategoryID", "17"}, {"reType", "15"}};
  const httplib::Params topic = {{"result", "Specialty"}, {"action", "add"},
                                 {"SpecialtyID", "1"},    {"Title", "t"},
                                 {"FileName", "topic"},   {"ReviewTemplet", "page"}};
  const struct {
    const httplib::Params& form;
    std::vector<const char*> fields;
  } actions[] = {
      // The regeneration first, while the site has few articles to write.
      {regen, {"CategoryID", "reType", "sTime", "eTime", "ix"}},
      {topic, {"action", "SpecialtyID", "SpecialtyNewsID", "ReviewTemplet", "FileName", "Title"}},
      {list, {"exe", "DelID", "NewCategory"}},
      {modify, {"NewsID", "OldSpecialtyNewsID", "SpecialtyNewsID", "DatePath", "FileName", "Date"}},
      {add, {"result",     "CategoryID",  "CategoryName", "Title",           "sTitle",
             "TitleColor", "sTitleColor", "TitleNews",    "Keyword",         "Source",
             "Author",     "Editer",      "Content",      "NewsContent",     "Date",
             "NotPage",    "ObjUrl",      "NewsRate",     "Click",           "recommend",
             "Auditing",   "PicPath",     "PicDepict",    "SpecialtyNewsID", "SourceUrl"}},
  };

  for (const auto& action : actions) {
    for (const char* field : action.fields) {
      for (const BadValue& bad : bad_values()) {
        const std::string what = action.form.find("result")->second + " " + field + " " + bad.kind;
        const long before = count("SELECT count(*) FROM News");
        auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}},
                                      with(action.form, field, bad.text));
        ASSERT_TRUE(res) << what;
        EXPECT_LT(res->status, 500) << what;
        // An action the topic branch does not know does nothing, and says nothing.
        EXPECT_TRUE(!res->body.empty() || std::string(field) == "action") << what;
        EXPECT_FALSE(shows(res->body, "<script>alert(1)")) << what;
        const long added = count("SELECT count(*) FROM News") - before;
        const bool adds = action.form.find("result")->second == "ADD";
        EXPECT_EQ(added, adds && shows(res->body, "The article has been added.") ? 1 : 0)
            << what << res->body;
        EXPECT_EQ(row_of(kept), kept_row) << what;
        EXPECT_EQ(article_pages(kept_file), kept_pages) << what;
      }
    }
  }
}

}  // namespace
}  // namespace orvo::testing
