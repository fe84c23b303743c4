/*
 * Checks what a page sees of its request and its server: fields looked up by name, virtual paths
 * turned into disk paths, and a response kept in memory. The field tests each build a fresh
 * request with sample(), so they share no state, and the path and response tests stand alone.
 */
#include "host/request_fields.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "host/local_server.h"
#include "host/memory_host.h"

namespace orvo::host {
namespace {

// The lists are the query string, the form and the server variables, in that order. "result" is in
// the first two with different values to show which wins, and DelID is spelled three ways to show
// that the spellings count as one field.
FieldRequest sample() {
  return FieldRequest(
      {{"result", "ADD"}, {"CategoryID", "3,17"}, {"Empty", ""}},
      {{"result", "Modify"}, {"DelID", "4"}, {"delid", "9"}, {"DELID", "12"}, {"Title", "Hello"}},
      {{"SERVER_NAME", "news.example:8080"}});
}

TEST(FieldRequest, QueryStringComesBeforeTheFormAndNamesIgnoreCase) {
  const FieldRequest r = sample();
  EXPECT_EQ(r.value("result"), "ADD");
  EXPECT_EQ(r.value("RESULT"), "ADD");
  EXPECT_EQ(r.value("categoryid"), "3,17");
  EXPECT_EQ(r.value("title"), "Hello");
  EXPECT_EQ(r.value("Empty"), "");
  EXPECT_EQ(r.value("Missing"), "");
  EXPECT_EQ(r.server_variable("server_name"), "news.example:8080");
  EXPECT_EQ(r.server_variable("PATH_INFO"), "");
}

// Positions start at 1, so with three values 0 and 4 both throw, while value() joins them all with
// a comma and a space.
TEST(FieldRequest, RepeatedFieldsKeepCountAndOrder) {
  const FieldRequest r = sample();
  EXPECT_EQ(r.count("DelID"), 3);
  EXPECT_EQ(r.item("DelID", 1), "4");
  EXPECT_EQ(r.item("delid", 3), "12");
  EXPECT_EQ(r.value("DelID"), "4, 9, 12");
  EXPECT_EQ(r.count("Title"), 1);
  EXPECT_EQ(r.count("Missing"), 0);
  EXPECT_THROW(r.item("DelID", 0), Failure);
  EXPECT_THROW(r.item("DelID", 4), Failure);
}

// A leading slash starts at the site root, anything else at the page folder. Three steps up from
// public/admin/news leave the public folder, so "../../../data/news.db" ends in /srv/site/data.
// Backslashes separate like slashes, and a trailing slash is dropped.
TEST(LocalServer, MapsFromThePageFolderOrTheSiteRoot) {
  const LocalServer server("/srv/site/public/admin/news", "/srv/site/public");
  const struct {
    const char* virtual_path;
    const char* physical;
  } cases[] = {
      {"..", "/srv/site/public/admin"},
      {"../..", "/srv/site/public"},
      {"..\\..", "/srv/site/public"},
      {"../../", "/srv/site/public"},
      {"../../news/sports/", "/srv/site/public/news/sports"},
      {"../../../data/news.db", "/srv/site/data/news.db"},
      {"../language/en", "/srv/site/public/admin/language/en"},
      {"/index.htm", "/srv/site/public/index.htm"},
      {"", "/srv/site/public/admin/news"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(server.map_path(c.virtual_path), c.physical) << c.virtual_path;
}

// A redirect does not end the response: "bc" is still added after it. A flush notes the body's
// length at that moment, here 3, and from then on a redirect throws.
TEST(MemoryResponse, RecordsWritesFlushesAndRedirects) {
  MemoryResponse response;
  response.write("a");
  response.redirect("../index.htm");
  EXPECT_EQ(response.redirected_to(), "../index.htm");
  response.write("bc");
  response.flush();
  EXPECT_EQ(response.body(), "abc");
  EXPECT_EQ(response.flushes(), std::vector<size_t>{3});
  EXPECT_THROW(response.redirect("elsewhere"), Failure);
}

}  // namespace
}  // namespace orvo::host
