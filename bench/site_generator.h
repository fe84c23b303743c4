// A generated site for benchmarks: categories and many approved articles in
// a fresh database, and templates of a given size.
#pragma once

#include <string>

#include "store/database.h"

namespace orvo::bench {

// Creates the schema, one Config row, categories 1..10 (3 of them below 1)
// and `articles` approved articles spread over them and over a year.
void generate_site(store::Database& db, int articles);

// A template of about `bytes` bytes of markup holding `blocks` loop blocks.
std::string generate_template(size_t bytes, int blocks);

}  // namespace orvo::bench
