// A site with the engine's English texts, categories news (3), sports (17,
// below news) and eight (8, a top category), a special-topic category, and
// helpers to add published articles and run whole requests as a user.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "support/site_fixture.h"

namespace orvo::testing {

class ListSite : public SiteFixture {
 public:
  ListSite();

  struct Published {
    std::string title;
    std::string chain = "3,17";
    int page = 1;
    int topic = 0;
    std::string user = "admin";
    std::string file_name = "093005";
    int pages = 1;  // article pages written to disk, plus one review page
  };
  // Stores the article and writes its files; returns its NewsID.
  std::string publish(const Published& a);

  std::filesystem::path date_folder(const std::string& folders = "news/sports") const {
    return root() / folders / "20050301";
  }

  // Runs one request of the administration page as `user` (admin, ed or boss).
  // `adjust` changes the request's host objects first (a sink of its own, say).
  std::unique_ptr<RequestRun> as(const std::string& user, host::FieldList query,
                                 const std::function<void(front::ObjectContext&)>& adjust = {});

  // The list's own category, as the article list sends it.
  static host::FieldList list_query(host::FieldList extra);

 private:
  std::map<std::string, std::map<std::string, std::string>> sessions_;
};

}  // namespace orvo::testing
