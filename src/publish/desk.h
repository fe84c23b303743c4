// What a page writer works with, whoever asked for the pages: a request of
// the administration page, a console page, a public script, the demo site or
// a server helping another's run. The writers take a `Desk` and the values
// of their operation as arguments; nothing here belongs to a request.
//
//   the database lease     `db()`, and `another_db()` for another thread
//   the file store         `files()`
//   the clock              `clock()`
//   the site's address     `site()`: host name, root address and folder
//   the settings           `settings()`, `keyword_search_url()`, `jobs()`, ...
//   the language texts     `text(key)`
//   failures and progress  `out()`, and `event_log()` for failures
//   what a page shows      `deps()`, while a writer records it (publish/dep_record.h)
//
// One desk serves one thread. Its maker owns what it refers to, and keeps
// it for as long as the desk lives.
#pragma once

#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/failure.h"
#include "host/object_context.h"
#include "host/run_progress.h"
#include "host/sitemap_marks.h"
#include "publish/language_file.h"
#include "store/connection_pool.h"
#include "store/database.h"
#include "store/event_log.h"
#include "store/file_store.h"
#include "store/page_deps.h"

namespace orvo::publish {

// Where the pages go and how they name the site.
struct SiteAddress {
  std::string server_name;            // the host name of the trailer line and the search link
  std::string root_url;               // "http://example.org/": what the pages link to
  std::filesystem::path root_folder;  // the public folder the pages are written in
};

// Where progress lines go (the result page while a request runs), and how
// a writer refuses to go on. It counts the failures reported on it and the
// pages that were not written because building them failed, so that a run
// can tell whether it did all it was asked.
class Output {
 public:
  virtual void write(std::string_view text) = 0;
  virtual void flush() = 0;

  struct Counts {
    long failures = 0;           // failure lines reported
    long pages_not_written = 0;  // pages left as they were after a failure
  };
  const Counts& counts() const { return counts_; }
  void count_failure() { ++counts_.failures; }
  void count_page_not_written() { ++counts_.pages_not_written; }
  // What another output counted (a worker's, replayed here).
  void add_counts(const Counts& more) {
    counts_.failures += more.failures;
    counts_.pages_not_written += more.pages_not_written;
  }
  void clear_counts() { counts_ = {}; }

  // Shows `message` as the end of the work (the result page's failure box)
  // and ends it: throws `EndOfRequest`.
  [[noreturn]] void refuse(std::string_view message) {
    show_refusal(message);
    throw EndOfRequest{};
  }

 protected:
  ~Output() = default;

 private:
  virtual void show_refusal(std::string_view message) = 0;

  Counts counts_;
};

// The output of a writer that shows nobody its progress: failure lines and
// refusals gathered as text.
class GatheredOutput final : public Output {
 public:
  void write(std::string_view text) override { text_ += text; }
  void flush() override {}

  const std::string& text() const { return text_; }

 private:
  void show_refusal(std::string_view message) override { text_ += message; }

  std::string text_;
};

// What the installation lends the writers; each null when it has none.
struct Services {
  const host::DeploymentSettings* settings = nullptr;  // null: every setting at its default
  store::EventLog* event_log = nullptr;                // null: failures are only shown
  store::ConnectionPools* pools = nullptr;             // null: another connection is opened
  host::SitemapMarks* sitemap = nullptr;               // null: the sitemap is written at once
  host::RunProgress* run_progress = nullptr;           // null: runs are not counted
  std::function<bool()> stopping{};                    // whether the server stops; null: never
};

// Everything of a desk but its connection and its output, which are a thread's own.
struct DeskSetup {
  SiteAddress site;
  // The site's language file ("admin/language/en"), which `text` reads.
  std::filesystem::path language_file;
  const Clock* clock = nullptr;  // must outlive the desk
  store::FileStore files;
  Services services;
  // The special topic that the topic lists of every page show, when the
  // work names one (an article's topic); "" lets each page show its own.
  std::string named_topic;
};

class Desk {
 public:
  using Where = std::source_location;

  // `db` null: the first use of the database fails, as a missing host object does.
  Desk(DeskSetup setup, store::Lease* db, Output& out)
      : setup_(std::move(setup)), db_(db), out_(out) {}
  // Stores the records still kept (`flush_deps`); a failure then loses
  // them, as a kill would.
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  const DeskSetup& setup() const { return setup_; }

  store::Database& db(Where where = Where::current()) const;
  // Another connection to the database, for another thread.
  store::Lease another_db(Where where = Where::current()) const;
  const store::FileStore& files() const { return setup_.files; }
  const Clock& clock(Where where = Where::current()) const;

  const SiteAddress& site() const { return setup_.site; }
  const std::string& server_name() const { return setup_.site.server_name; }
  const std::string& root_url() const { return setup_.site.root_url; }
  const std::filesystem::path& site_root() const { return setup_.site.root_folder; }
  const std::string& named_topic() const { return setup_.named_topic; }

  // The text of `key` in the language file, with "[" and "]" turned into
  // "<" and ">". "none" when the file has no such key; "" for an empty key,
  // and "" after reporting when the file is missing or broken.
  std::string text(std::string_view key);

  const host::DeploymentSettings* settings() const { return setup_.services.settings; }
  // The keyword search address of article pages.
  std::string keyword_search_url() const;
  // The address ranges that remote fetches may reach although not public.
  std::vector<std::string> fetch_allow() const;
  // How many threads a regeneration run writes pages on: at least 1.
  int jobs() const;
  store::ConnectionPools* pools() const { return setup_.services.pools; }
  host::SitemapMarks* sitemap_marks() const { return setup_.services.sitemap; }
  host::RunProgress* run_progress() const { return setup_.services.run_progress; }
  store::EventLog* event_log() const { return setup_.services.event_log; }
  bool stopping() const { return setup_.services.stopping && setup_.services.stopping(); }

  Output& out() const { return out_; }

  // Whether the writers record what each page shows (store/page_deps.h):
  // every page of the site does, so that a change finds it; a preview,
  // which shows a page that is not the site's, must not.
  bool recording_deps() const { return recording_deps_; }
  void record_deps(bool on) { recording_deps_ = on; }
  // Where the lists of the page being built add what they show; null when
  // nobody records.
  std::vector<store::page_deps::Dep>* deps() const { return deps_; }
  void set_deps(std::vector<store::page_deps::Dep>* deps) { deps_ = deps; }
  // A page's finished record, kept until `flush_deps` stores all that are
  // kept in one transaction: a commit for each page would cost a
  // regeneration most of its speed. Stored only where the desk's owner
  // knows that no statement of its connection is still open, since on
  // SQLite a write after a read that is still going may be refused.
  void keep_deps(std::string page_key, std::vector<store::page_deps::Dep> deps);
  void flush_deps();
  // The records kept, for the caller to store with others; none are kept after.
  std::vector<store::page_deps::PageRecord> take_deps();
  // `flush_deps` once at least `count` records are kept.
  void flush_deps_beyond(size_t count);

 private:
  DeskSetup setup_;
  store::Lease* db_;
  Output& out_;
  LanguageFile language_;
  bool recording_deps_ = true;
  std::vector<store::page_deps::Dep>* deps_ = nullptr;
  std::vector<store::page_deps::PageRecord> kept_deps_;
};

}  // namespace orvo::publish
