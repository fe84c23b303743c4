#include "pages/sitemap_writer.h"

#include <algorithm>
#include <exception>

#include "pages/feeds.h"
#include "publish/desk.h"

namespace orvo::pages {

SitemapWriter::SitemapWriter(SitemapWriterSetup setup)
    : setup_(std::move(setup)), thread_([this](std::stop_token stop) { serve(stop); }) {}

SitemapWriter::~SitemapWriter() {
  stop();
}

void SitemapWriter::stop() {
  thread_.request_stop();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SitemapWriter::mark_stale(std::string root_url) {
  {
    std::lock_guard lock(mutex_);
    // A mark while one is pending joins it and keeps its time.
    if (!pending_)
      due_ = std::max(Steady::now() + setup_.pace.settle, last_end_ + setup_.pace.pause);
    pending_ = std::move(root_url);
  }
  wake_.notify_all();
}

void SitemapWriter::serve(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, stop, [&] { return pending_.has_value(); });
    if (!pending_) return;  // stopped with nothing to write
    // Until it is due, or at once when stopping. A mark made during the
    // last write was timed from the write before it: the pause counts from
    // the last write's end.
    const Steady::time_point due = std::max(due_, last_end_ + setup_.pace.pause);
    wake_.wait_until(lock, stop, due, [] { return false; });
    const std::string root_url = std::move(*pending_);
    pending_.reset();
    lock.unlock();
    write(root_url);
    lock.lock();
    last_end_ = Steady::now();
  }
}

void SitemapWriter::write(const std::string& root_url) {
  try {
    store::Lease db = store::lend_or_open(setup_.pools, setup_.database);
    publish::GatheredOutput unseen;  // its failures go to the event log
    publish::DeskSetup desk_setup;
    desk_setup.site = {"", root_url, setup_.site_root};
    desk_setup.clock = &clock_;
    desk_setup.services = {.event_log = setup_.event_log, .pools = setup_.pools};
    publish::Desk desk(std::move(desk_setup), &db, unseen);
    write_sitemap_now(desk, root_url);
    // Durable as a request's files are before it answers.
    desk.files().sync();
  } catch (const std::exception& e) {
    if (setup_.event_log)
      setup_.event_log->write_entry(std::string("OrvoPro sitemap: ") + e.what());
  }
  ++writes_;
}

}  // namespace orvo::pages
