// The demo site's look: its page templates, written in the engine's own tag
// language so that a site owner can read how a theme is built from them.
// Every page shares one masthead (sections and the search box), one footer
// and the stylesheet /site.css (demo_style.h); pictures come from the
// articles' picture fields, summaries from their short titles.
#pragma once

#include <string>

namespace orvo::app {

// A category of the demo as its templates name it; `parent_path` and
// `parent_name` are empty for a top category.
struct ThemeCategory {
  std::string id, path, name, parent_path, parent_name;
  bool top() const { return parent_path.empty(); }
  std::string folder() const;  // "/sports/football/"
};

std::string front_page_template();
std::string category_index_template(const ThemeCategory& c);
std::string category_sub_page_template(const ThemeCategory& c);
std::string article_page_template(const ThemeCategory& c);
std::string review_page_template();
std::string topic_page_template(const std::string& title, const std::string& intro);
std::string search_page_template();

}  // namespace orvo::app
