/*
 * Shows how far an import has come and collects counts and skip reasons for the closing report.
 * The two types are independent: Progress writes as items pass, Summary only gathers until it is
 * printed.
 */
#include "app/import_progress.h"

#include <ostream>

namespace orvo::app::import {

namespace {
constexpr size_t kBarWidth = 30;
constexpr size_t kLongestName = 40;
}  // namespace

void Progress::step(const std::string& what) {
  ++done_;
  if (!terminal_) {
    out_ << "import: " << done_ << "/" << total_ << " " << what << "\n";
    return;
  }
  // With 5 of 12 done, 30 * 5 / 12 gives 12 filled cells. done_ must not pass total_, or the
  // unsigned count of blanks below would wrap.
  const size_t filled = total_ == 0 ? kBarWidth : kBarWidth * done_ / total_;
  // A long name keeps 37 bytes plus "...", exactly the 40 the padding fills.
  std::string name = what.size() > kLongestName ? what.substr(0, kLongestName - 3) + "..." : what;
  // Padded so that a shorter name wipes the longer one before it.
  name.resize(kLongestName, ' ');
  out_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] " << done_
       << "/" << total_ << " " << name << std::flush;
}

void Progress::finish() {
  // Without a step no bar was drawn, so there is no line to end.
  if (terminal_ && done_ > 0) out_ << "\n";
}

void Progress::note(const std::string& text) {
  out_ << "import: " << text << "\n" << std::flush;
}

long Summary::total_taken() const {
  long n = 0;
  for (const auto& [kind, counts] : kinds) n += counts.taken;
  return n;
}

void Summary::print(std::ostream& out) const {
  out << "Imported:\n";
  for (const auto& [kind, c] : kinds)
    out << "  " << kind << ": " << c.taken << " taken, " << c.unchanged << " already imported, "
        << c.skipped << " skipped\n";
  if (skips.empty()) return;
  out << "Skipped:\n";
  for (const std::string& skip : skips) out << "  " << skip << "\n";
}

}  // namespace orvo::app::import
