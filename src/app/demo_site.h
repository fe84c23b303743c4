// The demo site of `orvopro init --demo`: three categories with their
// templates, a special topic and a dozen approved articles.
#pragma once

#include "store/database.h"

namespace orvo::app {

void insert_demo_site(store::Database& db);

}  // namespace orvo::app
