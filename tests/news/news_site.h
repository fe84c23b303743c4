// An instance served over HTTP for whole requests of the article form: the
// category Sports (chain "3,17", folder "news/sports/") whose pages show the
// title and body, a clock fixed at 2004-03-05 09:30:05, image fetches from
// loopback allowed, and three users besides "admin": "writer" and "other"
// (news|add, news|modify) and "approver" (news|add, news|modify, news|auditing).
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

#include "e2e/http_fixture.h"
#include "store/database.h"

namespace orvo::testing {

class NewsSite : public ::testing::Test {
 protected:
  NewsSite();

  // The Cookie header value of a new session of `user`.
  std::string log_in(const std::string& user) const;
  // The answer page of a post of the administration page by `user`, or in
  // the session of `cookie`.
  std::string post(const std::string& user, const httplib::Params& fields) const {
    return post_in(log_in(user), fields);
  }
  std::string post_in(const std::string& cookie, const httplib::Params& fields) const;
  // An article form of Sports.
  static httplib::Params article(const std::string& result, const std::string& title,
                                 const std::string& content);
  // A "Modify" of the stored article `id`, naming the files it has.
  httplib::Params change(const std::string& id, const std::string& title,
                         const std::string& content);
  // The article just added by `user`: its NewsID.
  std::string add(const std::string& user, const std::string& title, const std::string& content);

  std::filesystem::path folder(const std::string& date = "20040305") const {
    return site.paths().site_root / "news" / "sports" / date;
  }
  store::Value stored(const std::string& id, const char* column);

  FixedClock clock{LocalTime{2004, 3, 5, 9, 30, 5}};
  HttpFixture site;
  store::Database db;
};

}  // namespace orvo::testing
