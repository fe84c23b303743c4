/*
 * Opens an instance, runs all the checks over it and prints the problems, then repairs and checks
 * again when asked. One run object holds the database, the event log, the clock and the desk that
 * the checks and the repair share. Each pass reads the model and walks the site afresh, so a
 * repair always acts on the findings of the latest pass. The exit status comes from the last pass,
 * not from what the repair says it did.
 */
#include "app/check_site.h"

#include <chrono>
#include <iomanip>
#include <map>
#include <ostream>
#include <stdexcept>

#include "app/check_article_pages.h"
#include "app/check_category_pages.h"
#include "app/check_integrity.h"
#include "app/check_orphans.h"
#include "app/check_repair.h"
#include "app/check_search.h"
#include "app/check_temp_files.h"
#include "app/check_walk.h"
#include "app/instance.h"
#include "site/site_paths.h"
#include "store/settings.h"
#include "store/site_language.h"
#include "store/work.h"

namespace orvo::app {

namespace {

using check::Findings;

// The model stays with the findings made from it, because the repair looks up their category IDs
// and folders in it.
struct Checked {
  check::SiteModel model;
  Findings findings;
};

Checked run_checks(publish::Desk& desk) {
  Checked c;
  check::check_integrity(desk.db(), c.findings);
  c.model = check::read_site_model(desk.db());
  // One walk serves every file check, so they all judge the same list of files.
  const check::SiteFiles files = check::walk_site(desk.site_root());
  c.findings.files = static_cast<long>(files.files.size());
  // The article check has to come before the orphan check, which needs the set of owned files that
  // it returns.
  const check::OwnedPages owned = check::check_article_pages(desk, c.model, files, c.findings);
  check::check_category_pages(desk, c.model, files, c.findings);
  check::check_orphans(c.model, files, owned, c.findings);
  check::check_temp_files(desk.site_root(), files, c.findings);
  check::check_search_index(desk.db(), c.findings);
  return c;
}

// With the instance in /srv/a and its site in /srv/a/site, a problem's file is shown as
// "site/sports/Index.htm". Both sides are resolved first, so that a link in the given path does
// not spoil the relative form.
void print(const Findings& f, const InstancePaths& paths, const std::filesystem::path& root,
           std::ostream& out) {
  // Files are named from the instance folder, as an operator finds them.
  const std::filesystem::path shown =
      root.lexically_relative(std::filesystem::weakly_canonical(paths.root));
  for (const check::Problem& p : f.problems) {
    out << p.kind << ' ' << p.subject;
    if (!p.file.empty()) out << ' ' << (shown / p.file).generic_string();
    out << '\n';
  }
}

// Ends with the problems counted by kind in alphabetical order, as in "0.52 s: missing-page 2,
// orphan-page 1". The precision means three significant digits, so 12.345 seconds print as 12.3.
void summary(const Findings& f, double seconds, std::ostream& out) {
  std::map<std::string, long> kinds;
  for (const check::Problem& p : f.problems) ++kinds[p.kind];
  out << std::setprecision(3) << "check: " << f.problems.size() << " problem(s) in " << f.articles
      << " article(s) and " << f.files << " file(s), " << seconds << " s";
  const char* sep = ": ";
  for (const auto& [kind, n] : kinds) {
    out << sep << kind << ' ' << n;
    sep = ", ";
  }
  out << '\n';
}

// Keeps references to the paths and both streams, so these must outlive it.
class CheckRun {
 public:
  // The canonical root is what the repair requires for its test against links; canonical throws
  // when the folder does not exist.
  CheckRun(const InstancePaths& paths, std::ostream& out, std::ostream& err)
      : paths_(paths),
        root_(std::filesystem::canonical(paths.site_root)),
        db_(store::Database::open(paths.db)),
        log_(paths.events, false),
        out_(out),
        err_(err),
        desk_(setup(), &db_, gathered_) {}

  // Returns 0 when the last pass found nothing, 1 when problems remain, and 2 when a regeneration
  // run keeps the repair from starting.
  int run(bool repair) {
    Checked first = timed_check();
    if (first.findings.problems.empty() || !repair) return first.findings.problems.empty() ? 0 : 1;
    // Checked once, before the repair: a run that begins during it writes
    // through the same guarded writers and folder locks, so every page is
    // built from the row as it stands when it goes in, whoever writes it.
    if (store::work::run_active(*db_)) {
      err_ << "orvopro check: a regeneration run is under way; not repairing now\n";
      return 2;
    }
    // Stops after two rounds even if problems remain, since some, such as a bad page size, are not
    // the repair's to mend and would come back each time.
    for (int round = 0; round < 2 && !first.findings.problems.empty(); ++round) {
      const check::RepairOutcome done = check::repair(desk_, first.model, first.findings);
      out_ << "repair: pages of " << done.pages_written << " article(s) or category(ies) written, "
           << done.files_removed << " file(s) removed, " << done.search_rows
           << " search row(s) indexed\n";
      for (const std::string& f : done.failures) err_ << "orvopro check: repair: " << f << "\n";
      // A renumbering can leave sub-pages beyond the new last one: a second round takes them.
      first = timed_check();
    }
    return first.findings.problems.empty() ? 0 : 1;
  }

 private:
  // Called while the members are being built: it reads `db_` and `root_` and hands out the
  // addresses of `clock_` and `log_`.
  publish::DeskSetup setup() {
    publish::DeskSetup s;
    const std::string domain = store::settings::your_domain(*db_).field("YourDomain").text();
    s.site = {domain, site::site_root_url(domain, "/admin/news/NewsSave.asp"), root_};
    s.language_file = root_ / "admin" / "language" / store::site_language(*db_);
    s.clock = &clock_;
    s.services.event_log = &log_;
    return s;
  }

  // The time covers the checks alone, not the printing; a steady clock keeps it right when the
  // system time is changed.
  Checked timed_check() {
    const auto start = std::chrono::steady_clock::now();
    Checked c = run_checks(desk_);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    print(c.findings, paths_, root_, out_);
    summary(c.findings, took.count(), out_);
    return c;
  }

  const InstancePaths& paths_;
  const std::filesystem::path root_;
  store::Lease db_;
  store::FileEventLog log_;
  SystemClock clock_;
  std::ostream& out_;
  std::ostream& err_;
  publish::GatheredOutput gathered_;
  // Must stay the last member: members are built in the order declared and destroyed in reverse,
  // so what the desk uses is there before it and goes after it.
  publish::Desk desk_;
};

}  // namespace

int check_site(const std::filesystem::path& dir, const CheckOptions& options, std::ostream& out,
               std::ostream& err) {
  try {
    const InstancePaths paths(dir);
    // Tested before the run is built, so a wrong DIR gives this message and not a bare filesystem
    // error.
    if (!std::filesystem::is_directory(paths.site_root))
      throw std::runtime_error("no instance in " + dir.string() + ": its site folder " +
                               paths.site_root.string() + " is missing");
    CheckRun run(paths, out, err);
    return run.run(options.repair);
  } catch (const std::exception& e) {
    // Whatever stops a check or a repair half way ends here as status 2, apart from the 1 that
    // means problems were found.
    err << "orvopro check: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace orvo::app
