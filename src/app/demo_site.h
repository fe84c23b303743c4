// The demo site of `orvopro init --demo`: three categories with their
// templates (demo_theme.h), a special topic and a dozen approved articles,
// each with a picture.
#pragma once

#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::app {

void insert_demo_site(store::Database& db);

// The articles' pictures: a path below the site root and the file's text.
struct DemoPicture {
  std::string path, text;
};
std::vector<DemoPicture> demo_picture_files();

}  // namespace orvo::app
