#include "regen/regeneration.h"

#include <atomic>
#include <cstdio>
#include <optional>

#include "base/date_text.h"
#include "base/escape.h"
#include "base/failure.h"
#include "base/text.h"
#include "pages/article_pages.h"
#include "pages/category_folders.h"
#include "pages/category_pages.h"
#include "pages/feeds.h"
#include "pages/index_pages.h"
#include "pages/review_pages.h"
#include "publish/failures.h"
#include "regen/article_pool.h"
#include "regen/article_work.h"
#include "regen/shared_run.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/search_index.h"
#include "store/work.h"
#include "template/normalise.h"

namespace orvo::regen {

namespace {

using store::Value;

constexpr const char* kProgressBox[] = {
    "<body bgcolor=\"#F6F6F6\">",
    "<FIELDSET align=center id=showpro style=\"WIDTH: 500;DISPLAY: \" >",
    nullptr,  // the legend
    "<table width=\"400\" border=\"0\" cellspacing=\"1\" cellpadding=\"1\">",
    "<tr> ",
    " <td>",
    " <table width=\"400\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\">",
    " <tr> ",
    " <td bgcolor=ffffff height=9>",
    " <img src=\"../images/bar5.gif\" width=0 height=16 id=img2 name=img2 align=absmiddle>",
    " </td>",
    "\t </tr>",
    "\t</table> ",
    " </td>",
    "</tr>",
    "</table>",
    "<tr> ",
    " <td>",
    " <blockquote>",
    " <span id=txt1 name=txt1 style=\"font-size:9pt\"></span><br>",
    " <span id=txt2 name=txt2 style=\"font-size:9pt\">0</span>",
    " <span style=\"font-size:9pt\">%</span>",
    " </blockquote>",
    " </td>",
    "</tr>",
    "</table>",
};

// The period of the run: whole dates, a bound without a time of day covering
// its whole day; nullopt for no period.
std::optional<store::articles::Period> period_of(const RunOrder& order) {
  const std::string& from = order.from;
  const std::string& to = order.to;
  if (from.empty() || to.empty()) return {};
  const auto start = parse_date_text(from), end = parse_date_text(to);
  if (!start || !end)
    throw Failure(failure_number::kTypeMismatch, "Type mismatch: the period " + from + " - " + to);
  LocalTime last = end->time;
  if (!end->has_time) last.hour = 23, last.minute = 59, last.second = 59;
  return store::articles::Period{general_date(start->time), general_date(last)};
}

// The output of a run: the progress box and the script lines that move it.
class Progress {
 public:
  explicit Progress(publish::Desk& desk) : desk_(desk), out_(desk.out()) {}

  void line(const std::string& s) { out_.write(s + "\r\n"); }

  void box() {
    for (const char* l : kProgressBox)
      line(l ? l : "<LEGEND><B>" + desk_.text("NewsSave_Ref_Title") + "</B></LEGEND>");
  }

  void script(const std::string& body) {
    out_.flush();
    line("<script>");
    line(body);
    line("</script>");
    out_.flush();
  }

 private:
  publish::Desk& desk_;
  publish::Output& out_;
};

// The run's share of the server's count of runs under way, taken back
// however the run ends.
class Counted {
 public:
  Counted(host::RunProgress* progress, long total) : progress_(progress), total_(total) {
    if (!progress_) return;
    progress_->runs += 1;
    progress_->total += total_;
  }
  ~Counted() {
    if (!progress_) return;
    progress_->runs -= 1;
    progress_->total -= total_;
    progress_->done -= done_;
  }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

  // From the run's workers too.
  void done(long articles) const {
    if (!progress_) return;
    done_ += articles;
    progress_->done += articles;
  }

 private:
  host::RunProgress* progress_;
  const long total_;
  mutable std::atomic<long> done_{0};
};

// One run over the selected categories.
class Run {
 public:
  Run(publish::Desk& desk, const RunOrder& order)
      : desk_(desk), order_(order), progress_(desk), types_(order.types) {}

  void go() {
    const publish::Output::Counts before = desk_.out().counts();
    progress_.box();
    period_ = period_of(order_);
    for (const std::string& id : order_.categories) total_ += count_articles(id);
    const Counted counted(desk_.run_progress(), total_);
    counted_ = &counted;
    // Held low enough that counting every article of the run cannot overflow.
    const auto ix = text::parse_number(order_.first_counter);
    counter_ =
        ix && *ix > 1 ? text::clamp_to_long(*ix, 0, std::numeric_limits<long>::max() - total_) : 0;
    share_when_helped();
    for (const std::string& id : order_.categories) category(read_turn(desk_, id));
    // "All pages have been written" only of a run that has failed nowhere so far.
    const publish::Output::Counts& now = desk_.out().counts();
    const bool clean =
        now.failures == before.failures && now.pages_not_written == before.pages_not_written;
    desk_.out().write("<script>img2.width=400;txt2.innerHTML=\"" + desk_.text("NewsSave_Ref_1") +
                      std::to_string(total_) + "<br>" +
                      (clean ? desk_.text("NewsSave_Ref_4") + "<br>" : std::string()) +
                      desk_.text("NewsSave_Ref_5") + "\";</script>");
    progress_.line("</FIELDSET>");
    if (wants('4')) pages::reupindex(desk_);
    pages::write_sitemap(desk_);
    desk_.out().write("<script>showpro.style.display = 'none';</script>");
  }

 private:
  bool wants(char type) const { return types_.find(type) != std::string::npos; }

  long count_articles(const std::string& id) {
    store::Cursor c = store::categories::parent(desk_.db(), id);
    const std::string chain = site::category_chain(c.field("CategoryParent").text(), id);
    return static_cast<long>(
        store::articles::count_in(desk_.db(), chain, period_).field(0).integer());
  }

  void category(Turn t) {
    progress_.script("txt1.innerHTML=\"" + desk_.text("NewsSave_Ref_6") + shown_in_script(t.name) +
                     "\"");
    t.category.folder_path = pages::make_category_folders(desk_, t.ids);
    pages::reupdatepageno(desk_, t.category.chain, t.page_size);
    if (wants('1') || wants('5')) articles(t);
    // The triggers keep the search index in step; what writers outside the
    // server noted is indexed here, so that no search has to.
    if (wants('1'))
      publish::guarded(desk_, "refpages", [&] { store::sync_search_index(desk_.db()); });
    progress_.script("txt2.innerHTML=\"" + desk_.text("NewsSave_Ref_3") + ";\"");
    pages::reupcategoryindex(desk_, t.category, types_);
  }

  void articles(const Turn& t) {
    if (shared_) return shared_articles(t);
    // Also a run of one job writes on a worker: the page writers read the
    // row again before a page goes in (pages/article_files.h), which on this
    // thread's connection, with the walk's read open, would see the rows as
    // they were when the walk began.
    if (!pool_) pool_.emplace(desk_, std::max(desk_.jobs(), 1));
    try {
      walk(t);
    } catch (...) {
      // The queued pieces refer to this turn: the workers stop before it goes.
      pool_.reset();
      throw;
    }
  }

  // The other servers of the database help: see shared_run.h.
  void shared_articles(const Turn& t) {
    std::vector<std::int64_t> ids;
    for (store::Cursor row = store::articles::ids_in(desk_.db(), t.category.chain, period_);
         !row.eof(); row.next())
      ids.push_back(row.field(0).integer());
    shared_->articles(t, types_, ids, counter_, total_);
    counter_ += static_cast<long>(ids.size());
    counted_->done(static_cast<long>(ids.size()));
  }

  // Whether other servers of the database take part: only when some are
  // there to help, so a run on one server never waits on the work table.
  void share_when_helped() {
    const host::DeploymentSettings* settings = desk_.settings();
    if (!settings || settings->server_id.empty() || !(wants('1') || wants('5'))) return;
    if (store::work::other_servers_active(desk_.db(), settings->server_id))
      shared_.emplace(desk_, settings->server_id, types_);
  }

  void walk(const Turn& t) {
    for (store::Cursor row = store::articles::jobs_in(desk_.db(), t.category.chain, period_);
         !row.eof(); row.next(), ++counter_) {
      // A stopping server ends the run here rather than after every page.
      if (pool_->stopping()) {
        pool_->finish();
        throw EndOfRequest{};
      }
      Job job = job_of_row(row, t, counter_, total_);
      pool_->submit([&t, this, job = std::move(job)](pages::PageValues& worker) {
        write_article(worker, t, types_, job);
        counted_->done(1);
      });
    }
    pool_->finish();
  }

  publish::Desk& desk_;
  const RunOrder& order_;
  Progress progress_;
  const std::string types_;
  std::optional<store::articles::Period> period_;
  long counter_ = 0;
  long total_ = 0;
  const Counted* counted_ = nullptr;  // while `go` runs
  std::optional<ArticlePool> pool_;
  std::optional<SharedRun> shared_;  // when other servers help
};

}  // namespace

bool selected_folders_plain(publish::Desk& desk, const std::vector<std::string>& categories) {
  for (const std::string& id : categories) {
    store::Cursor c = store::categories::parent(desk.db(), id);
    // A category without a row is reported where the run reads it.
    if (!c.eof() && !site::plain_folder(
                        desk.db(), site::split_chain(site::category_chain(c.field(0).text(), id))))
      return false;
  }
  return true;
}

RunOutcome refpages(publish::Desk& desk, const RunOrder& order) {
  const publish::Output::Counts before = desk.out().counts();
  RunOutcome outcome;
  try {
    Run(desk, order).go();
  } catch (const store::ConnectionLost& lost) {
    outcome.lost = lost.what();
    publish::report_failure(desk, "refpages", std::current_exception());
  }
  const publish::Output::Counts& after = desk.out().counts();
  outcome.failures = after.failures - before.failures;
  outcome.pages_not_written = after.pages_not_written - before.pages_not_written;
  if (!outcome.succeeded())
    desk.out().write("<p>" + text::escape_html(failed_run_message(desk, outcome)) + "</p>\r\n");
  return outcome;
}

std::string failed_run_message(publish::Desk& desk, const RunOutcome& outcome) {
  // A language file from before these texts has none of them: English then.
  const auto text = [&](const char* key, const char* english) {
    std::string t = desk.text(key);
    return t == "none" || t.empty() ? std::string(english) : t;
  };
  std::string message =
      text("NewsSave_Ref_NotWritten", "Pages not written (they stay as they were): ") +
      std::to_string(outcome.pages_not_written) + ". " +
      text("NewsSave_Ref_Failures", "Failures: ") + std::to_string(outcome.failures) + ".";
  if (!outcome.lost.empty())
    message += " " + text("NewsSave_Ref_Lost", "The run ended early: ") + outcome.lost;
  return message;
}

}  // namespace orvo::regen
