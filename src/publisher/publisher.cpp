#include "publisher/publisher.h"

#include <optional>

#include "publish/page_key.h"
#include "publisher/page_rewriter.h"
#include "store/page_deps.h"
#include "store/settings.h"

namespace orvo::publisher {

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Entries one thread takes at once: one flush of the disk and one commit
// serve them all, and the commit stays short, since on SQLite the forms
// wait while it holds the write lock (32 made an ADD wait 30 ms at 10k).
constexpr int kBatch = 8;
// A lease is renewed when a third of it is gone, well before it runs out.
constexpr milliseconds kRenewAfter{store::publish_queue::kLeaseMs / 3};
// A failing queue is asked again only after this.
constexpr std::chrono::seconds kAfterFailure{1};
// What a failed entry keeps of the failure text.
constexpr size_t kMostErrorText = 2'000;

}  // namespace

Publisher::Publisher(PublisherSetup setup) : setup_(std::move(setup)) {
  const int n = std::max(1, setup_.threads);
  for (int i = 0; i < n; ++i) {
    // One owner per thread: a thread that lost its connection hands back
    // its own entries, never another thread's.
    const std::string owner = setup_.server_id + "/" + std::to_string(i);
    threads_.emplace_back([this, owner](std::stop_token stop) { serve(stop, owner); });
  }
}

Publisher::~Publisher() {
  stop();
}

void Publisher::stop() {
  for (std::jthread& t : threads_) t.request_stop();
  wake_.notify_all();
  for (std::jthread& t : threads_)
    if (t.joinable()) t.join();
}

void Publisher::poke() {
  {
    std::lock_guard lock(mutex_);
    poked_ = true;
  }
  wake_.notify_all();
}

store::publish_queue::Stats Publisher::stats() const {
  store::Lease db = store::lend_or_open(setup_.pools, setup_.database);
  return store::publish_queue::stats(*db);
}

void Publisher::log(const std::string& entry) const {
  if (setup_.event_log) setup_.event_log->write_entry("OrvoPro publish: " + entry);
}

void Publisher::serve(std::stop_token stop, const std::string& owner) {
  std::optional<store::Lease> db;
  while (!stop.stop_requested()) {
    milliseconds pause = setup_.poll;
    try {
      if (!db) {
        db.emplace(store::lend_or_open(setup_.pools, setup_.database));
        // What this thread held on the connection it lost goes back first.
        store::publish_queue::give_back(**db, owner);
      }
      // Straight on to the next batch while there is work.
      if (publish_once(*db, owner, stop)) continue;
    } catch (const std::exception& e) {
      log(e.what());
      db.reset();
      pause = kAfterFailure;
    }
    std::unique_lock lock(mutex_);
    // A poke since the last look counts, also one made while this thread was busy;
    // it wakes at least one thread, which is enough to find the new entries.
    wake_.wait_for(lock, stop, pause, [this] { return poked_; });
    poked_ = false;
  }
  try {
    if (!db) db.emplace(store::lend_or_open(setup_.pools, setup_.database));
    store::publish_queue::give_back(**db, owner);
  } catch (const std::exception& e) {
    // Its leases run out: another server, or the next start, takes them.
    log(e.what());
  }
}

bool Publisher::publish_once(store::Lease& lease, const std::string& owner, std::stop_token stop) {
  store::Database& db = *lease;
  const std::vector<store::publish_queue::Taken> taken =
      store::publish_queue::take(db, owner, kBatch);
  if (taken.empty()) return false;
  // One store for the batch: its pages go to disk with one flush, and
  // their records into the database with one commit.
  const store::FileStore files;
  std::vector<store::page_deps::PageRecord> records;
  std::vector<std::pair<std::string, std::int64_t>> written;
  Steady::time_point renewed = Steady::now();
  for (const store::publish_queue::Taken& entry : taken) {
    // The rest of the batch goes back when the thread ends.
    if (stop.stop_requested()) break;
    const std::string failure = write(lease, files, entry.key, records);
    if (failure.empty()) {
      written.emplace_back(entry.key, entry.version);
    } else {
      log("the page " + entry.key + " was not written: " + failure);
      store::publish_queue::failed(db, entry.key, entry.version, failure.substr(0, kMostErrorText));
      ++pages_failed_;
    }
    if (Steady::now() - renewed > kRenewAfter) {
      renewed = Steady::now();
      store::publish_queue::renew(db, owner);
    }
  }
  // Removed from the queue only once they outlive a power loss; their
  // records go in with the removal, one commit for both.
  files.sync();
  db.transaction([&] {
    store::page_deps::replace_all(db, records);
    store::publish_queue::done_all(db, written);
  });
  pages_done_ += written.size();
  return true;
}

std::string Publisher::write(store::Lease& lease, const store::FileStore& files,
                             const std::string& key_text,
                             std::vector<store::page_deps::PageRecord>& records) {
  const std::optional<publish::PageKey> key = publish::PageKey::parse(key_text);
  if (!key) return "not a page key";
  // A desk of its own for each page, so that its failures are this page's alone.
  publish::GatheredOutput output;
  publish::DeskSetup desk_setup;
  desk_setup.site = setup_.site;
  desk_setup.files = files;
  const std::string language = store::settings::language(*lease).field("Language").text();
  desk_setup.language_file = setup_.site.root_folder / "admin" / "language" / language;
  desk_setup.clock = setup_.clock ? setup_.clock : &system_clock_;
  desk_setup.services = {
      .settings = &setup_.settings, .event_log = setup_.event_log, .pools = setup_.pools};
  publish::Desk desk(std::move(desk_setup), &lease, output);
  const Rewrite result = rewrite_page(desk, *key);
  if (result == Rewrite::kFailed) return output.text().empty() ? "failed" : output.text();
  // A page of nothing any more shows nothing: no change is to find it.
  if (result == Rewrite::kNothing) desk.keep_deps(key_text, {});
  for (store::page_deps::PageRecord& r : desk.take_deps()) records.push_back(std::move(r));
  return "";
}

}  // namespace orvo::publisher
