// The progress of an import and its summary. On a terminal the progress is
// one bar redrawn in place; elsewhere (a log, a pipe) one plain line per item.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace orvo::app::import {

class Progress {
 public:
  Progress(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  void start(size_t total) { total_ = total; }
  // One item done; `what` names it ("post Hello world").
  void step(const std::string& what);
  // Ends the bar's line.
  void finish();
  // A line of its own, after the bar: what follows the items.
  void note(const std::string& text);

 private:
  std::ostream& out_;
  bool terminal_;
  size_t total_ = 0, done_ = 0;
};

// Counts by kind ("article", "category", "user", "review", "attachment").
struct Summary {
  struct Counts {
    long taken = 0, unchanged = 0, skipped = 0;
  };
  std::map<std::string, Counts> kinds;
  std::vector<std::string> skips;  // "post 12 (Title): why"

  void taken(const std::string& kind) { ++kinds[kind].taken; }
  void unchanged(const std::string& kind) { ++kinds[kind].unchanged; }
  void skipped(const std::string& kind, const std::string& item, const std::string& why) {
    ++kinds[kind].skipped;
    skips.push_back(item + ": " + why);
  }
  long total_taken() const;
  void print(std::ostream& out) const;
};

}  // namespace orvo::app::import
