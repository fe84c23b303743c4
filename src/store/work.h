// The work of regeneration runs that servers sharing one database split
// among themselves (tables `RegenServer`, `RegenRun`, `RegenSlice`).
//
// A run that other servers may help is a `RegenRun` row, which its starter
// keeps beating while it runs, and its articles are slices: runs of article
// IDs with their place in the progress. A slice is open, taken (by an owner,
// until its lease runs out) or done (with its recorded output) or failed. A
// taken slice whose lease ran out may be taken again by anyone; the owner
// that lost it can no longer finish it. Each server beats its `RegenServer`
// row while it is willing to help, so a starter knows whether anyone is.
//
// Beats and leases are milliseconds since 1970 on the database's clock: the
// servers' own clocks may disagree by seconds or minutes, so none of them
// writes or compares a time here. Each call is one statement or one
// transaction on the connection given; the module keeps no state of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace orvo::store::work {

// How long a helper's claim on a slice holds without being renewed.
inline constexpr std::int64_t kLeaseMs = 5'000;
// A server or run whose beat is older than this is taken to be gone.
inline constexpr std::int64_t kBeatFreshMs = 3'000;
// A server silent for this long was killed: its row goes at the next tidy.
inline constexpr std::int64_t kDeadServerMs = 4 * kLeaseMs;
// A run silent for this long is gone for good: its rows go at the next tidy.
inline constexpr std::int64_t kDeadRunMs = 10 * 60'000;

struct Slice {
  std::string run_id;
  int number = 0;
  std::string category_id, folder_path;
  std::vector<std::int64_t> news_ids;
  long first_counter = 0, total = 0;
};

struct SliceState {
  enum Kind { kOpen, kTaken, kDone, kFailed, kGone } kind = kGone;
  std::string owner;
  bool lease_over = false;  // of a taken slice, on the database's clock
  std::string output;       // of a done or failed slice
};

// --- servers
void beat_server(Database& db, const std::string& server_id);
void forget_server(Database& db, const std::string& server_id);
// Whether a server other than `server_id` beat lately.
bool other_servers_active(Database& db, const std::string& server_id);

// --- runs, by their starter
void open_run(Database& db, const std::string& run_id, const std::string& starter,
              const std::string& snapshot);
void beat_run(Database& db, const std::string& run_id);
// Whether a run's starter beat lately: a run is under way.
bool run_active(Database& db);
// The run and all its slices.
void close_run(Database& db, const std::string& run_id);
// Slices, all open.
void post_slices(Database& db, const std::vector<Slice>& slices);
// Takes slice `number` of the run for `owner` (the starter: for good) when it
// is open or its lease ran out; false when another holds it or it is settled.
bool take_slice(Database& db, const std::string& run_id, int number, const std::string& owner);
// The lowest open slice of the run from `first` on, taken for the starter.
std::optional<int> take_next_own(Database& db, const std::string& run_id, int first,
                                 const std::string& owner);
SliceState slice_state(Database& db, const std::string& run_id, int number);

// --- slices, by a helper
// An open slice (or one whose lease ran out) of a live run started by
// another server, taken for `owner` with a lease.
std::optional<Slice> take_foreign_slice(Database& db, const std::string& owner);
std::string run_snapshot(Database& db, const std::string& run_id);
// Renews the leases of the owner's taken slices of the run.
void renew_leases(Database& db, const std::string& run_id, const std::string& owner);
// Settles a slice the owner still holds: done (or failed) with its output.
// False when the owner lost it.
bool settle_slice(Database& db, const Slice& slice, const std::string& owner, bool failed,
                  const std::string& output);
// Gives the owner's unsettled slices back, open, for others to take.
void give_back_slices(Database& db, const std::string& owner);
// The tidy step: drops the runs whose starter stopped beating
// `kDeadRunMs` ago, with their slices, and the rows of servers silent for
// `kDeadServerMs` (killed ones, which never said goodbye).
void drop_dead_runs(Database& db);

}  // namespace orvo::store::work
