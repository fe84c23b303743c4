// A regeneration run that the other servers of the database help with.
//
// The articles of each turn are cut into slices and posted to the work table
// (see store/work.h). This server takes the lowest open slice again and again
// and writes its articles on its own threads; the other servers' helpers take
// slices too and store their output. The output of every slice is replayed
// here in slice order, so the page, the log and the files are those of a run
// on one server. A slice whose helper stops renewing its lease (the helper's
// server died) is taken back and written here.
//
// Only the run's thread calls this.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "publish/desk.h"
#include "regen/article_pool.h"
#include "regen/article_work.h"

namespace orvo::regen {

class SharedRun {
 public:
  // Opens the run in the work table, for pages of `types`; it closes, with
  // its slices, when this goes.
  SharedRun(publish::Desk& desk, std::string server_id, const std::string& types);
  ~SharedRun();
  SharedRun(const SharedRun&) = delete;
  SharedRun& operator=(const SharedRun&) = delete;

  // Writes the articles `news_ids` of the turn, the first one with progress
  // counter `first_counter`. Ends the work (`EndOfRequest`) when the server stops.
  void articles(const Turn& t, const std::string& types, const std::vector<std::int64_t>& news_ids,
                long first_counter, long total);

 private:
  struct Entry;
  void run_here(Entry& entry, const Turn& t, const std::string& types);
  bool emit(Entry& entry, const Turn& t, const std::string& types);
  void beat();

  publish::Desk& desk_;
  const std::string server_id_;
  const std::string run_id_;
  ArticlePool pool_;
  int next_number_ = 0;
  // On this server's steady clock: only the gap between two beats is kept.
  std::chrono::steady_clock::time_point last_beat_;
};

}  // namespace orvo::regen
