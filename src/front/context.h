// The request context: every value that lives for one request of the
// administration page, from the host objects to what the operations prepare
// for each other. The component owns one; operations take it by reference.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "base/clock.h"
#include "front/language_file.h"
#include "host/object_context.h"
#include "host/web_host.h"
#include "store/connection_pool.h"
#include "store/database.h"
#include "store/event_log.h"
#include "store/file_store.h"

namespace orvo::front {

using host::ObjectContext;

class Context {
 public:
  // `files`: a store whose changes another context syncs (a worker of a run
  // hands over the run's store).
  explicit Context(const ObjectContext& objects, store::FileStore files = {})
      : objects_(objects), files_(std::move(files)) {}

  using Where = std::source_location;
  host::Server& server(Where where = Where::current()) const;
  host::Session& session(Where where = Where::current()) const;
  host::Request& request(Where where = Where::current()) const;
  host::Response& response(Where where = Where::current()) const;
  store::EventLog* event_log() const { return objects_.event_log; }
  const Clock& clock(Where where = Where::current()) const;
  // The keyword search address of article pages.
  std::string keyword_search_url() const;
  // The address ranges that remote fetches may reach although not public.
  std::vector<std::string> fetch_allow() const;
  store::Database& db(Where where = Where::current());
  // Another connection to the request's database, for another thread: lent
  // by the pool that lent the request's own, or opened afresh.
  store::Lease another_db(Where where = Where::current());
  const store::FileStore& files() const { return files_; }
  // The installation's settings; null when every one is at its default.
  const host::DeploymentSettings* settings() const { return objects_.settings; }
  // How many threads a regeneration run writes pages on: at least 1.
  int jobs() const;

  // The server's connections, when it lends them; null otherwise.
  store::ConnectionPools* pools() const { return objects_.pools; }
  // The server's sitemap writer, when it has one; null otherwise.
  host::SitemapMarks* sitemap_marks() const { return objects_.sitemap; }

  // Values set at start-up. The connection is the request's until the
  // context ends: lent by the server's pools or opened for the request.
  std::optional<store::Lease> database;
  std::string remote_image_extensions;
  std::string language;
  std::string user_name;
  std::string password;
  std::string permissions;  // the user's SystemSet
  std::string user_class;   // the user's Purview

  // The article whose pages are being written: set by the operation that
  // publishes, moves or regenerates it, read by the page writers.
  struct Article {
    std::string title, short_title, keywords, source, author, editor;
    std::string date;  // the article's date as text
    std::string file_name, date_path;
    std::string news_id;             // its `NewsID` once stored; "" when not known
    std::string row_version;         // the `RowVersion` its values are from; "" when not known
    std::vector<std::string> chain;  // category IDs, root first
    std::string folder_path;         // each category's folder and "/", root first
    std::string templet;             // the leaf category's article template
    std::string body;
  };
  Article article;

  // What the news form preparation read from the article form and the
  // request's category; read by the news operations and the follow-up buttons.
  struct NewsForm {
    std::string chain;  // the request's CategoryID, as submitted
    std::vector<std::string> chain_ids;
    std::string category_name, not_page;
    std::string title, short_title, keywords, obj_url, title_news, title_color, short_title_color;
    std::string rate, specialty, old_specialty, source, author, editor, click, recommend, auditing,
        source_url;
    std::string file_name, date_path, input_date, content;
    std::optional<std::string> pic_path, pic_depict;  // null when not given
    std::string folder_path;                          // each category's folder and "/"
    std::string templet, sub_templet, index_templet;  // normalised
    long page_size = 0;
    std::string category_path, parent_category;
    std::optional<long> highest_page;
    long page_no = 1;
  };
  NewsForm news;

  // The follow-up texts of the news path's message boxes.
  struct FollowUp {
    std::string category_query, keep_adding, file_link, back_to_list, site_index, current_category,
        parent_categories;
  };
  FollowUp follow_up;

  // The request category chain list: set by the operations that work on a
  // category, read by the page writers.
  std::vector<std::string> category_chain;

  LanguageFile language_file;

 private:
  ObjectContext objects_;
  store::FileStore files_;
};

}  // namespace orvo::front
