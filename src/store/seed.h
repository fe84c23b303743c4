// The rows a new instance starts with (`orvopro init`: its settings, its
// site index and its first administrator) and those of the demo site, and
// the reads that write the demo's pages from them. One module for the seed,
// as it touches most tables once.
#pragma once

#include <string>

#include "store/database.h"

namespace orvo::store::seed {

// True when the database already holds settings (of another site); false
// also when it has no tables yet.
bool holds_settings(Database& db);
void settings(Database& db, const std::string& remote_image_folder, const std::string& address,
              const std::string& review_template);
void site_index(Database& db);
void administrator(Database& db, const std::string& password_hash, const std::string& permissions);

struct DemoCategory {
  Value id, parent, path, name, article_template, index_template, sub_page_template, up_parent;
};
void demo_category(Database& db, const DemoCategory& c);
// The demo's one topic, "winter", with its page.
void demo_topic(Database& db, const std::string& title, const std::string& page);
void demo_templates(Database& db, const std::string& index_template,
                    const std::string& review_template, const std::string& search_template);
struct DemoArticle {
  Value chain, title, body, keyword, date, clicks, file_name, date_path, topic, placements;
  Value short_title, picture, picture_text, recommended;  // sTitle, PicPath, PicDepict, Recommend
};
void demo_article(Database& db, const DemoArticle& a);

// Every article, category and topic in the order they were added.
Cursor articles(Database& db);
Cursor categories(Database& db);
Cursor topic_ids(Database& db);

}  // namespace orvo::store::seed
