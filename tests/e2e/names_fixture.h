// A served instance with the categories news (3), sports (17, below news)
// and one whose folder name is ".." (8), a special-topic category "special"
// with the extension "html", and an administrator logged in: for the tests
// of names that become paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/http_fixture.h"
#include "store/database.h"

namespace orvo::testing {

inline bool shows(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline constexpr const char* kFormRefused = "The article form is incomplete";

// Tests post forms through the real host and then compare the answer, the database and the files
// under public_root(). Rows with bad names are inserted through db, past the checks that the forms
// make.
class NamesTest : public ::testing::Test {
 protected:
  NamesTest() : site(app::run_component, &clock), db(store::Database::open(site.paths().db)) {
    // A category is addressed by its chain of ids from the top: 17 has the parent 3, so its chain
    // is "3,17" and its pages go to news/sports.
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet, UpParentCategory) "
        "VALUES (3, '0', 'news', 'News', 'htm', 10, '<h1>[qx:title]</h1>', 'news', 'news sub', "
        "''), "
        "(17, '3', 'sports', 'Sports', 'htm', 10, '<h1>[qx:title]</h1>[qx:content]', 'sports', "
        "'sports sub', '3'), "
        "(8, '0', '..', 'Up', 'htm', 10, '<h1>[qx:title]</h1>', 'up', 'up sub', '')");
    db.execute("UPDATE Config SET ReviewTemplet = 'reviews', RemoteImageSavePath = ''");
    db.execute(
        "INSERT INTO SpecialtyCategory (SpecialtyID, SpecialtyPath, FileExt) VALUES (1, 'special', "
        "'html')");
    std::filesystem::create_directories(public_root() / "news" / "sports");
  }

  std::filesystem::path public_root() const { return site.paths().site_root; }

  // A request that fails gives "no answer", so a check on the page text fails with that text
  // instead of reading a null result.
  std::string post(const httplib::Params& fields) {
    auto res = site.client().Post("/admin/news/NewsSave.asp", {{"Cookie", cookie}}, fields);
    return res ? res->body : "no answer";
  }

  // Params is a multimap: emplace on the result adds a second value and doesn't replace the first,
  // so a test that changes a field must erase it first.
  httplib::Params article(const std::string& result, const std::string& chain) const {
    return {{"result", result},
            {"CategoryID", chain},
            {"CategoryName", "Sports"},
            {"Title", "Story"},
            {"Content", "<p>text</p>"}};
  }

  // Adds the row only, in topic category 1; no page file is written.
  void add_topic(int id, const std::string& file_name) {
    db.execute(
        "INSERT INTO SpecialtyNews (SpecialtyNewsID, SpecialtyID, Title, FileName, Content, "
        "InputDate) VALUES (?, 1, 'topic', ?, 'topic page', '2004-01-01 00:00:00')",
        {id, file_name});
  }

  long count(const std::string& sql) { return static_cast<long>(db.query(sql).field(0).integer()); }

  // The order of these members matters: site takes the clock's address, db opens the file that
  // site has made, and the cookie needs the running host.
  FixedClock clock{LocalTime{2004, 3, 5, 9, 30, 5}};
  HttpFixture site;
  store::Database db;
  std::string cookie = site.log_in();
};

}  // namespace orvo::testing
