#include "regen/slice_helper.h"

#include <chrono>
#include <optional>

#include "base/clock.h"
#include "base/packed_text.h"
#include "regen/article_pool.h"
#include "regen/article_work.h"
#include "regen/run_snapshot.h"
#include "store/instance_identity.h"

namespace orvo::regen {

namespace {

// The gaps this helper keeps between its own steps are on its steady clock;
// the times the servers compare are the database's (store/work.h).
using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often an idle helper asks for work, and beats.
constexpr milliseconds kIdleFor{50};
constexpr milliseconds kBeatEvery{1'000};
// A lease is renewed when a third of it is gone, well before it runs out.
constexpr milliseconds kRenewAfter{store::work::kLeaseMs / 3};
// A failing table is asked again only after this.
constexpr std::chrono::seconds kAfterFailure{2};
constexpr milliseconds kTidyEvery{60'000};
// Runs this helper keeps the threads and connections of, beyond which the
// oldest are let go; and how long an unused one is kept.
constexpr size_t kRunsKept = 2;
constexpr milliseconds kRunKept{10'000};

}  // namespace

// The desk a run's slices are written on here, as its starter's.
struct SliceHelper::RunHere {
  RunHere(const HelperSetup& setup, RunSnapshot snap, store::Lease db)
      : snapshot(std::move(snap)),
        connection(std::move(db)),
        desk(desk_setup(setup), &connection, output) {
    pool.emplace(desk, desk.jobs());
  }

  publish::DeskSetup desk_setup(const HelperSetup& setup) {
    publish::DeskSetup s;
    apply_snapshot(snapshot, setup.site_root, s);
    s.clock = setup.clock ? setup.clock : &clock;
    s.services = {.settings = &setup.settings, .event_log = &output, .pools = setup.pools};
    return s;
  }

  RunSnapshot snapshot;
  SystemClock clock;  // unless the setup gives one
  Recording output;   // of nothing: every piece records into its slice
  store::Lease connection;
  publish::Desk desk;
  std::optional<ArticlePool> pool;
  Steady::time_point last_use;
};

store::Lease SliceHelper::connect() const {
  return store::lend_or_open(setup_.pools, setup_.database);
}

SliceHelper::SliceHelper(HelperSetup setup)
    : setup_(std::move(setup)), thread_([this](std::stop_token stop) { serve(stop); }) {}

SliceHelper::~SliceHelper() {
  thread_.request_stop();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  runs_.clear();
  try {
    store::Lease db = connect();
    store::work::give_back_slices(*db, setup_.server_id);
    store::work::forget_server(*db, setup_.server_id);
  } catch (const std::exception& e) {
    // Its leases run out, and its beat grows old: the others carry on.
    if (setup_.event_log)
      setup_.event_log->write_entry(std::string("OrvoPro shared work: ") + e.what());
  }
}

void SliceHelper::serve(std::stop_token stop) {
  std::optional<store::Lease> db;
  // None yet: the first turn beats and tidies.
  std::optional<Steady::time_point> last_tidy, last_beat;
  while (!stop.stop_requested()) {
    std::chrono::milliseconds pause = kIdleFor;
    try {
      if (!db) db.emplace(connect());
      // A server writing into another folder than the starter's would lose
      // the pages of every slice it took; it does not offer to help either.
      if (!folder_is_shared(**db)) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, stop, kIdleFor, [] { return false; });
        continue;
      }
      const Steady::time_point now = Steady::now();
      if (!last_beat || now - *last_beat >= kBeatEvery) {
        store::work::beat_server(**db, setup_.server_id);
        last_beat = now;
      }
      if (!last_tidy || now - *last_tidy > kTidyEvery) {
        store::work::drop_dead_runs(**db);
        last_tidy = now;
      }
      // Straight on to the next slice while there is work.
      if (help_once(**db, stop)) continue;
    } catch (const std::exception& e) {
      if (setup_.event_log)
        setup_.event_log->write_entry(std::string("OrvoPro shared work: ") + e.what());
      db.reset();
      pause = kAfterFailure;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, pause, [] { return false; });
  }
}

bool SliceHelper::folder_is_shared(store::Database& db) {
  if (!identity_) identity_ = store::database_identity(db);
  const bool matched = store::folder_identity(setup_.site_root) == *identity_;
  if (matched != folder_matched_ && setup_.event_log)
    setup_.event_log->write_entry(
        matched ? "OrvoPro shared work: " + setup_.site_root.string() +
                      " holds the instance identity again; helping other servers' runs"
                : "OrvoPro shared work: " + setup_.site_root.string() +
                      " does not hold the database's instance identity; taking no slice of "
                      "other servers' runs");
  const bool lost = !matched && folder_matched_;
  folder_matched_ = matched;
  // Its row goes at once, so that no starter splits a run for it meanwhile.
  if (lost) store::work::forget_server(db, setup_.server_id);
  return matched;
}

bool SliceHelper::help_once(store::Database& db, std::stop_token stop) {
  const std::optional<store::work::Slice> slice =
      store::work::take_foreign_slice(db, setup_.server_id);
  if (!slice) {
    const Steady::time_point now = Steady::now();
    std::erase_if(runs_, [now](const auto& run) { return now - run.second->last_use > kRunKept; });
    return false;
  }
  RunHere& run = run_of(db, slice->run_id);
  write_slice(db, run, *slice, stop);
  return true;
}

SliceHelper::RunHere& SliceHelper::run_of(store::Database& db, const std::string& run_id) {
  auto found = runs_.find(run_id);
  if (found == runs_.end()) {
    if (runs_.size() >= kRunsKept) {
      auto oldest = runs_.begin();
      for (auto it = runs_.begin(); it != runs_.end(); ++it)
        if (it->second->last_use < oldest->second->last_use) oldest = it;
      runs_.erase(oldest);
    }
    found = runs_
                .emplace(run_id, std::make_unique<RunHere>(
                                     setup_, parse_snapshot(store::work::run_snapshot(db, run_id)),
                                     connect()))
                .first;
  }
  found->second->last_use = Steady::now();
  return *found->second;
}

void SliceHelper::write_slice(store::Database& db, RunHere& run, const store::work::Slice& slice,
                              std::stop_token stop) {
  Turn t = read_turn(run.desk, slice.category_id);
  t.category.folder_path = slice.folder_path;
  const std::string& types = run.snapshot.types;
  ArticlePool& pool = *run.pool;
  Recording output;
  std::string failure;
  bool failed = false;
  try {
    for (size_t i = 0; i < slice.news_ids.size(); ++i) {
      const std::int64_t id = slice.news_ids[i];
      const long counter = slice.first_counter + static_cast<long>(i), total = slice.total;
      pool.submit(
          [&t, &types, id, counter, total](pages::PageValues& v) {
            if (const auto job = job_of_id(v.desk(), t, id, counter, total))
              write_article(v, t, types, *job);
          },
          &output);
    }
    const size_t last = pool.submitted();
    Steady::time_point renewed = Steady::now();
    while (pool.replayed() < last) {
      if (stop.stop_requested()) {
        // The slice goes back, open, when the helper goes.
        pool.finish_abruptly();
        return;
      }
      pool.replay_next();
      if (Steady::now() - renewed > kRenewAfter) {
        renewed = Steady::now();
        store::work::renew_leases(db, slice.run_id, setup_.server_id);
      }
    }
    // An idle helper holds no page's record back.
    pool.store_records();
  } catch (const std::exception& e) {
    pool.finish_abruptly();
    failed = true;
    failure = e.what();
  }
  // A helper that lost the slice (its lease ran out) drops its output.
  if (store::work::settle_slice(db, slice, setup_.server_id, failed,
                                text::pack({output.packed(), failure})))
    ++slices_written_;
}

}  // namespace orvo::regen
