#include "regen/shared_run.h"

#include <thread>

#include "base/failure.h"
#include "base/packed_text.h"
#include "regen/run_snapshot.h"
#include "store/password.h"
#include "store/work.h"

namespace orvo::regen {

namespace {

constexpr std::chrono::milliseconds kBeatEvery{1'000};
// How often the run asks after a slice that another server is writing.
constexpr std::chrono::milliseconds kAskEvery{5};

}  // namespace

struct SharedRun::Entry {
  store::work::Slice slice;
  bool here = false;      // written by this server
  size_t last_piece = 0;  // the pool's count of pieces once this slice's are in
  Recording output;
};

SharedRun::SharedRun(publish::Desk& desk, std::string server_id, const std::string& types)
    : desk_(desk),
      server_id_(std::move(server_id)),
      run_id_(store::random_token(12)),
      pool_(desk, desk.jobs()),
      last_beat_(std::chrono::steady_clock::now()) {
  store::work::open_run(desk_.db(), run_id_, server_id_, snapshot_of(desk_, types));
}

SharedRun::~SharedRun() {
  try {
    store::work::close_run(desk_.db(), run_id_);
  } catch (...) {
    // Left for the helpers, which drop the rows of runs that stopped beating.
  }
}

void SharedRun::beat() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_beat_ < kBeatEvery) return;
  store::work::beat_run(desk_.db(), run_id_);
  last_beat_ = now;
}

void SharedRun::articles(const Turn& t, const std::string& types,
                         const std::vector<std::int64_t>& news_ids, long first_counter,
                         long total) {
  if (news_ids.empty()) return;
  // Made whole before any piece is queued: the pieces record into the entries.
  std::vector<Entry> entries;
  std::vector<store::work::Slice> slices;
  const size_t per_slice = static_cast<size_t>(
      std::max(1, desk_.settings() ? desk_.settings()->shared_slice_articles : 1));
  for (size_t at = 0; at < news_ids.size(); at += per_slice) {
    Entry& e = entries.emplace_back();
    const auto end =
        news_ids.begin() + static_cast<long>(std::min(at + per_slice, news_ids.size()));
    e.slice = {run_id_,
               next_number_++,
               t.ids.back(),
               t.category.folder_path,
               {news_ids.begin() + static_cast<long>(at), end},
               first_counter + static_cast<long>(at),
               total};
    slices.push_back(e.slice);
  }
  store::work::post_slices(desk_.db(), slices);
  const int first = entries.front().slice.number;
  try {
    size_t next = 0;
    bool open_left = true;
    while (next < entries.size()) {
      if (pool_.stopping()) throw EndOfRequest{};
      beat();
      // A slice is taken here only when the workers are about to run out,
      // so that the rest stay open for the other servers.
      if (open_left && pool_.waiting() < pool_.workers()) {
        if (const auto n = store::work::take_next_own(desk_.db(), run_id_, first, server_id_))
          run_here(entries[static_cast<size_t>(*n - first)], t, types);
        else
          open_left = false;
      }
      bool moved = false;
      while (next < entries.size() && emit(entries[next], t, types)) {
        ++next;
        moved = true;
      }
      if (moved || next == entries.size() || (open_left && pool_.waiting() < pool_.workers()))
        continue;
      // Wait for a piece written here, or ask again after a while.
      if (pool_.unreplayed() > 0)
        pool_.replay_next();
      else
        std::this_thread::sleep_for(kAskEvery);
    }
  } catch (...) {
    // The queued pieces record into this turn's entries: none may run on.
    pool_.finish_abruptly();
    throw;
  }
}

void SharedRun::run_here(Entry& e, const Turn& t, const std::string& types) {
  e.here = true;
  for (size_t i = 0; i < e.slice.news_ids.size(); ++i) {
    const std::int64_t id = e.slice.news_ids[i];
    const long counter = e.slice.first_counter + static_cast<long>(i), total = e.slice.total;
    pool_.submit(
        [&t, &types, id, counter, total](pages::PageValues& v) {
          if (const auto job = job_of_id(v.desk(), t, id, counter, total))
            write_article(v, t, types, *job);
        },
        &e.output);
  }
  e.last_piece = pool_.submitted();
}

// Replays the slice when its output is complete; false while it is not.
bool SharedRun::emit(Entry& e, const Turn& t, const std::string& types) {
  if (e.here) {
    pool_.replay_done();
    if (pool_.replayed() < e.last_piece) return false;
    e.output.replay(desk_.out(), desk_.event_log());
    return true;
  }
  const store::work::SliceState s = store::work::slice_state(desk_.db(), run_id_, e.slice.number);
  switch (s.kind) {
    case store::work::SliceState::kDone:
    case store::work::SliceState::kFailed: {
      const std::vector<std::string> parts = text::unpack(s.output);
      if (parts.size() != 2)
        throw Failure(failure_number::kInvalidArgument, "a slice's stored output is damaged");
      Recording::unpacked(parts[0]).replay(desk_.out(), desk_.event_log());
      if (s.kind == store::work::SliceState::kFailed)
        throw Failure(failure_number::kUnexpected, parts[1]);
      return true;
    }
    case store::work::SliceState::kOpen:
    case store::work::SliceState::kTaken: {
      // Open, or its helper stopped renewing the lease (its server died):
      // written here. The check is repeated where it is taken, atomically.
      if ((s.kind == store::work::SliceState::kOpen || s.lease_over) &&
          store::work::take_slice(desk_.db(), run_id_, e.slice.number, server_id_))
        run_here(e, t, types);
      return false;
    }
    case store::work::SliceState::kGone:
      break;
  }
  throw Failure(failure_number::kUnexpected,
                "slice " + std::to_string(e.slice.number) + " of the run left the work table");
}

}  // namespace orvo::regen
