// A site with categories 3 (news), 17 (sports, below 3) and 42 (football,
// below 3,17), and helpers to add articles and expand templates.
#pragma once

#include <optional>
#include <string>

#include "front/context.h"
#include "store/connection_pool.h"
#include "support/site_fixture.h"
#include "template/expand.h"

namespace orvo::testing {

struct Article {
  std::string chain = "3";
  std::string title = "Title";
  std::string content = "body";
  std::string date = "2005-03-01 09:30:05";
  std::string file_name = "093005";
  std::string date_path = "20050301";
  int page = 1;
  int click = 0;
  bool approved = true;
  bool recommend = false;
  std::string rate = "";
  int topic = 0;
  std::optional<std::string> short_title = std::nullopt;
  std::string title_color = "";
  std::string short_title_color = "";
  std::optional<std::string> pic_path = std::nullopt;
  std::optional<std::string> pic_depict = std::nullopt;
  std::string title_news = "false";
  std::optional<std::string> obj_url = std::nullopt;
  std::string author = "Ann";
};

class TemplateSite : public SiteFixture {
 public:
  TemplateSite();

  void add(const Article& a);

  struct Expansion {
    std::string text;    // what crtemplet returned
    std::string errors;  // what it wrote to the page (error lines)
  };
  Expansion expand(std::string templ, const tmpl::PageInputs& page = {},
                   host::FieldList query = {});
  // As `expand`, on a connection lent by `pool` (its statements prepared
  // once) and in a transaction rolled back at the end, so that every one of
  // many expansions meets the same database.
  Expansion expand_undone(store::ConnectionPool& pool, std::string templ,
                          const tmpl::PageInputs& page = {}, host::FieldList query = {});

 private:
  Expansion expand_on(store::Lease db, bool undo, std::string templ, const tmpl::PageInputs& page,
                      host::FieldList query);
};

}  // namespace orvo::testing
