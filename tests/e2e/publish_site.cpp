/*
 * Sets up a demo site in a temporary folder, fills it by SQL with articles and reviews that depend
 * on nothing but their index, and drives real server processes over HTTP against it. The tests
 * hold their own connection to the database the servers work on, so they can change rows, queue
 * pages and watch the queue from outside the server. The usual course is to build the site, start
 * a server, log a client in, regenerate, and wait until the queue has drained; the client must be
 * logged in before it posts the regeneration form. The remaining queries turn database and log
 * state into text or maps that explain a failed comparison.
 */
#include "e2e/publish_site.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/clock.h"
#include "base/failure.h"
#include "publish/desk.h"
#include "publish/page_queue.h"
#include "site/site_paths.h"
#include "store/publish_queue.h"
#include "topics/topic_pages.h"

namespace orvo::testing {

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// The constructor creates the administrator with this password and log_in sends it back, so both
// must use the one constant.
constexpr const char* kAdminPassword = "correct horse";

// The markup for one article, repeated by the loop that list puts around it. It shows title, path,
// picture sign and date, so a change to one of these alters the index pages that list the article.
const std::string kItem =
    "<li><a href=\"[qx:newspath]\">[qx:title]</a> [qx:picsign] "
    "<small>[qx:year]-[qx:month]-[qx:day]</small></li>";

// Only the loop's spec tells one list from another; heading is plain text outside the loop, so it
// stays on the page even when the loop yields no article.
std::string list(const std::string& heading, const std::string& spec) {
  return "<h2>" + heading + "</h2><ul>[qx:loop " + spec + "]" + kItem + "[/qx:loop]</ul>\n";
}

// The site index: lists of every placement and kind, and of two categories.
std::string site_index_template() {
  return "<html><head><meta charset=\"utf-8\"><title>Demo news</title></head>\n<body>\n"
         "<h1>Demo news</h1>\n" +
         list("Headlines", "qx:newscount=10,qx:newstype=index") +
         list("Most read", "qx:newscount=5,qx:newstype=hotnews") +
         list("Recommended", "qx:newscount=5,qx:newstype=aunews") +
         list("With pictures", "qx:newscount=5,qx:newstype=pic") +
         list("Culture", "qx:categoryid=4,qx:newscount=5") +
         list("Football", "qx:categoryid=3,qx:newscount=5") + "</body></html>";
}

// One article's moment in the three forms its row stores: InputDate, DatePath and FileName. They
// must come from the same moment, which is why slot_of makes them together.
struct Slot {
  std::string date, date_folder, file_name;
};

// Article i: about four hours after the one before, from 2025-01-01 on.
Slot slot_of(int i) {
  // The month stays at its zero value, which is January. timegm and gmtime_r both work in UTC, so
  // the machine's time zone changes no path.
  std::tm start{};
  start.tm_year = 2025 - 1900;
  start.tm_mday = 1;
  // The step of 15101 s is 4 h 11 min 41 s, so no two articles share a moment and thus none share
  // folder and file name. Article 1 falls on 2025-01-01 04:11:41, giving 20250101 and 041141;
  // article 6 is 90606 s on, past midnight, at 2025-01-02 01:10:06.
  const std::time_t t = timegm(&start) + std::time_t{15101} * i;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[64], folder[48], file[48];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::snprintf(folder, sizeof folder, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday);
  std::snprintf(file, sizeof file, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return {date, folder, file};
}

// Reads in binary so that the bytes come back unchanged; a file that cannot be opened gives an
// empty string, not an error.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// regenerate names the site by this too when it writes the topic pages itself, so they carry the
// same host as the pages the server writes for this client.
std::string SiteClient::host_name() const {
  return host_.empty() ? "127.0.0.1:" + std::to_string(port_) : host_;
}

void SiteClient::log_in() {
  auto res =
      client().Post("/admin/login", headers(),
                    httplib::Params{{"UserName", "admin"}, {"UserPassword", kAdminPassword}});
  // Success is the redirect alone: a log-in page shown again with status 200 counts as a failure,
  // and throwing ends the test before it posts without a session.
  if (!res || res->status != 302) throw std::runtime_error("log-in failed");
  const std::string cookie = res->get_header_value("Set-Cookie");
  // Keeps the name=value pair and drops attributes such as the path, which a browser does not send
  // back. Without a semicolon find gives npos and the whole value is kept.
  cookie_ = cookie.substr(0, cookie.find(';'));
}

// A new connection for each request keeps the requests const and independent of each other. The
// long read timeout is for the regeneration, whose answer ends only when its pages are written.
httplib::Client SiteClient::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_read_timeout(120, 0);
  return c;
}

// With no host_ set, the library fills in the Host header from the address and port it connects
// to, which is what host_name then returns.
httplib::Headers SiteClient::headers() const {
  httplib::Headers h;
  if (!host_.empty()) h.emplace("Host", host_);
  if (!cookie_.empty()) h.emplace("Cookie", cookie_);
  return h;
}

httplib::Result SiteClient::get(const std::string& target) const {
  return client().Get(target, headers());
}

// The extra headers are added beside the client's own and replace none, since Headers is a
// multimap: an extra Cookie would go out as a second one.
httplib::Result SiteClient::post(const std::string& path, const FormFields& fields,
                                 const httplib::Headers& extra) const {
  httplib::Headers h = headers();
  for (const auto& header : extra) h.insert(header);
  // A multimap keeps the order of one name's values, which is all a form's order means.
  httplib::Params params;
  for (const auto& [name, value] : fields) params.emplace(name, value);
  return client().Post(path, h, params);
}

// The order matters: the database's place must exist before the instance is created in it, the
// paths are read again before anything uses paths_.db, and grow needs the demo rows, since it
// copies category 1 and counts the articles already there. Members go in reverse order of
// declaration, so the connection closes before the database's place and the folder are removed.
PublishSite::PublishSite(int articles) {
  place_.emplace(suite_engine(), dir_.path() / "site" / "data" / "news.db");
  app::create_instance(
      paths_.root,
      {.admin_password = kAdminPassword, .demo = true, .database = place_->for_init()});
  paths_ = app::InstancePaths(paths_.root);  // now naming the database init was given
  db_.emplace(store::Database::open(place_->address()));
  grow(articles);
}

// Runs as one transaction. Articles go in before the numbering and the reviews, which both read
// News.
void PublishSite::grow(int articles) {
  store::Database& db = *db_;
  db.transaction([&] {
    // Culture: News's templates, its lists of its own articles.
    db.execute(
        "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName, FileExt, "
        "PageSize, NewsTemplet, CategoryIndexTemplet, CategorySubPageTemplet, UpParentCategory) "
        "SELECT 4, '0', 'culture', 'Culture', FileExt, PageSize, NewsTemplet, "
        "replace(CategoryIndexTemplet, 'qx:categoryid=1,', 'qx:categoryid=4,'), "
        "CategorySubPageTemplet, '' FROM Category WHERE CategoryID = 1");
    db.execute("UPDATE IndexManage SET IndexTemplet = ?", {site_index_template()});
    // The demo's own articles count towards the total; if there are already that many, none is
    // added.
    const long long demo = db.query("SELECT COUNT(*) FROM News").field(0).integer();
    const char* chains[] = {"1", "2", "2,3", "4"};
    const char* placements[] = {"123", "12", "2", "3", "1", ""};
    // Each property follows its own remainder of i, so the mix is the same on every run. Article
    // 220 lands in category 1 (220 % 4 = 0) and topic 1 (% 20 = 0), has a picture (% 11 = 0) with
    // a caption (% 22 = 0), is approved (% 29 = 17), is not recommended (% 7 = 3) and has 8140 %
    // 1000 = 140 clicks. As 20 is a multiple of 4, the topic's added articles are all in category
    // 1.
    for (int i = 0; i < articles - demo; ++i) {
      const Slot s = slot_of(i);
      const std::string n = std::to_string(i);
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, Source, Author, "
          "Editer, Click, FileName, DatePath, PageNo, Recommend, Auditing, InputUser, "
          "SpecialtyNewsID, TitleNews, NewsRate, PicPath, PicDepict) VALUES (?, ?, ?, ?, ?, "
          "'Desk', ?, 'admin', ?, ?, ?, 1, ?, ?, 'admin', ?, 'false', ?, ?, ?)",
          {chains[i % 4], "Article " + n,
           "<p>Body of article " + n + ", with some words to show.</p>" +
               (i % 13 == 0 ? "<IMG src=\"/UploadFiles/b.gif\">" : ""),
           "k" + std::to_string(i % 89), s.date, "Writer " + std::to_string(i % 7), i * 37 % 1000,
           s.file_name, s.date_folder, store::Value::yes_no(i % 7 == 0),
           store::Value::yes_no(i % 29 != 0), i % 20 == 0 ? 1 : 0, placements[i % 6],
           i % 11 == 0 ? store::Value("/UploadFiles/p" + n + ".jpg") : store::Value(),
           i % 22 == 0 ? store::Value("Picture " + n) : store::Value()});
    }
    // Numbered as a regeneration numbers them, which then changes none: a
    // category's sub-pages list also its sub-categories' articles of the
    // same number, so a renumbering of one rewrites the other's.
    for (store::Cursor c = db.query("SELECT CategoryID, CategoryParent, PageSize FROM Category");
         !c.eof(); c.next()) {
      // News stores a sub-category's article under the whole chain, "2,3" for Football, while
      // Category holds the two parts apart; a top category has parent "0" and its bare id as
      // chain.
      const std::string id = c.field(0).text(), parent = c.field(1).text();
      const long long size = c.field(2).integer();
      std::vector<long long> ids;
      for (store::Cursor r =
               db.query("SELECT NewsID FROM News WHERE CategoryID = ? ORDER BY NewsID",
                        {parent == "0" ? id : parent + "," + id});
           !r.eof(); r.next())
        ids.push_back(r.field(0).integer());
      // The ids are collected first, so no cursor is open on News while it is updated. With a
      // PageSize of 20, positions 0 to 19 get sub-page 1 and position 20 gets 2; the division
      // needs a PageSize above 0.
      for (size_t k = 0; k < ids.size(); ++k)
        db.execute("UPDATE News SET PageNo = ? WHERE NewsID = ?",
                   {static_cast<long long>(k) / size + 1, ids[k]});
    }
    // One to three reviews on every fifth approved article, 300 in all.
    std::vector<std::string> reviewed;
    for (store::Cursor c = db.query("SELECT NewsID FROM News WHERE Auditing <> 0 ORDER BY NewsID");
         !c.eof(); c.next())
      reviewed.push_back(c.field(0).text());
    // r numbers the reviews across all articles and caps them. The articles at k = 0, 5, 10, 15
    // get 1, 2, 3 and again 1, so 300 reviews take 150 reviewed articles, that is at least 746
    // approved ones; a smaller site ends with fewer. Minutes repeat after 60 reviews, so dates are
    // not unique.
    int r = 0;
    for (size_t k = 0; k < reviewed.size() && r < 300; k += 5)
      for (size_t j = 0; j <= k / 5 % 3 && r < 300; ++j, ++r)
        db.execute(
            "INSERT INTO Review (NewsID, PageNo, ReviewName, IP, InputDate, ReviewContent) "
            "VALUES (?, 1, ?, '10.0.0.1', ?, ?)",
            {reviewed[k], "Reader " + std::to_string(r),
             "2026-06-01 10:" + std::string(r % 60 < 10 ? "0" : "") + std::to_string(r % 60) +
                 ":00",
             "Review number " + std::to_string(r)});
  });
}

std::unique_ptr<ServerProcess> PublishSite::serve(const std::string& name, bool named) const {
  std::vector<std::string> options{"--trusted-proxy", "127.0.0.1", "--no-access-log", "--jobs",
                                   "4"};
  // Without the option the server has no configured name, and a client for it should be built with
  // an empty host, so that its requests carry the address and port.
  if (named) options.insert(options.end(), {"--server-name", kSiteName});
  return std::make_unique<ServerProcess>(paths_.root, options, name);
}

std::string PublishSite::regenerate(const SiteClient& client) {
  // CategoryID is sent once per category under the same name, read from the database at the time
  // of the call, so categories added or removed by a test are followed.
  FormFields fields{{"result", "Ref"}};
  for (store::Cursor c = db().query("SELECT CategoryID FROM Category ORDER BY CategoryID");
       !c.eof(); c.next())
    fields.emplace_back("CategoryID", c.field(0).text());
  fields.emplace_back("reType", "12345");
  const auto res = client.post("/admin/news/NewsSave.asp", fields);
  if (!res) return "the regeneration got no answer";
  const std::string& page = res->body;
  // Status 200 alone proves nothing here, since a run can fail after its page has begun; the
  // closing sentence must be there and no error text. The report keeps the last 2000 characters,
  // where a broken run stops, or the whole page if it is shorter.
  if (res->status != 200 || page.find(" Error ") != std::string::npos ||
      page.find("All pages have been written.") == std::string::npos)
    return "the regeneration did not write every page; its page ends: " +
           page.substr(page.size() > 2000 ? page.size() - 2000 : 0);

  // The topic pages are written in the test's own process, over a second connection and straight
  // into the site's folder, not by the server. The desk is given pointers to lease, clock and
  // output, which are declared before it and so outlive it.
  store::Lease lease = store::Database::open(paths_.db);
  SystemClock clock;
  publish::GatheredOutput output;
  publish::DeskSetup setup;
  const std::string host = client.host_name();
  setup.site = {host, site::site_root_url(host, "/admin/news/NewsSave.asp"), paths_.site_root};
  setup.language_file = paths_.site_root / "admin" / "language" /
                        db().query("SELECT Language FROM Config").field(0).text();
  setup.clock = &clock;
  publish::Desk desk(std::move(setup), &lease, output);
  for (store::Cursor t = db().query("SELECT SpecialtyNewsID FROM SpecialtyNews ORDER BY 1");
       !t.eof(); t.next()) {
    // Caught for each topic, so one that fails does not keep the others from being written.
    try {
      topics::createspecialty(desk, t.field(0).text());
    } catch (const EndOfRequest&) {
      // The output says why.
    }
  }
  // Any text gathered counts as a failure, as a topic page written without trouble leaves none.
  return output.text().empty() ? "" : "the topic pages: " + output.text();
}

// An empty queue seen once is not enough: an entry found at a later look starts the 200 ms anew.
// If the queue is seen empty at 1.00 s, holds an entry at 1.10 s and is empty again at 1.12 s, the
// wait ends no sooner than 1.32 s. The quiet time must fit within the bound too, so a queue that
// empties just before the deadline still gives a report, perhaps of 0 entries.
std::string PublishSite::drained(std::chrono::seconds bound) {
  const auto deadline = Steady::now() + bound;
  std::optional<Steady::time_point> empty_since;
  while (Steady::now() < deadline) {
    if (store::publish_queue::stats(db()).length > 0) {
      empty_since.reset();
    } else if (!empty_since) {
      empty_since = Steady::now();
    } else if (Steady::now() - *empty_since >= std::chrono::milliseconds(200)) {
      return "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ostringstream out;
  out << "the publish queue still holds " << store::publish_queue::stats(db()).length
      << " entries after " << bound.count() << " s; the first, in the order of writing:\n";
  // At most 30 entries, with holder, attempts and last error, which help tell a page that keeps
  // failing from a queue that is merely slow.
  for (store::Cursor c =
           db().query("SELECT PageKey, PageRank, Owner, Attempts, LastError FROM PublishQueue "
                      "ORDER BY PageRank, Enqueued LIMIT 30");
       !c.eof(); c.next())
    out << "  " << c.field(0).text() << " rank " << c.field(1).text() << " held by '"
        << c.field(2).text() << "' attempts " << c.field(3).text() << " " << c.field(4).text()
        << "\n";
  return out.str();
}

// The caller opens the transaction, so the publisher sees the keys together at the commit. The
// result counts calls of add, not rows in the queue; the kill test compares it with the queue's
// length, so a key added twice here would upset that test.
long long PublishSite::enqueue_every_page() {
  using publish::PageKey;
  store::Database& db = *db_;
  long long keys = 0;
  const auto add = [&](const PageKey& key) {
    publish::enqueue(db, key);
    ++keys;
  };
  for (store::Cursor c = db.query("SELECT NewsID FROM News"); !c.eof(); c.next()) {
    add(PageKey::article(c.field(0).integer()));
    add(PageKey::review(c.field(0).integer(), 1));
  }
  for (store::Cursor c = db.query(
           "SELECT CategoryID, MAX(PageNo) FROM News GROUP BY CategoryID ORDER BY CategoryID");
       !c.eof(); c.next()) {
    // Starts at page 0, which has a key of its own beside the numbered sub-pages: a highest PageNo
    // of 3 gives keys 0 to 3 and, with the feed, 5 for the category. Chains are grouped as stored,
    // so "2" and "2,3" are counted apart.
    for (long long page = 0; page <= c.field(1).integer(); ++page)
      add(PageKey::category(c.field(0).text(), page));
    add(PageKey::category_feed(c.field(0).text()));
  }
  for (store::Cursor c = db.query("SELECT SpecialtyNewsID FROM SpecialtyNews"); !c.eof(); c.next())
    add(PageKey::topic(c.field(0).integer()));
  add(PageKey::site_index());
  add(PageKey::site_feed());
  add(PageKey::sitemap());
  return keys;
}

// Directory order is unspecified, so with several event files only the lines within one file are
// sure to be in the order written.
std::string PublishSite::publisher_log() const {
  std::string lines;
  for (const auto& entry : fs::directory_iterator(paths_.data)) {
    if (!entry.path().filename().string().starts_with("events")) continue;
    std::istringstream in(contents(entry.path()));
    for (std::string line; std::getline(in, line);)
      if (line.find("OrvoPro publish") != std::string::npos) lines += line + "\n";
  }
  return lines;
}

std::string PublishSite::sub_pages_beyond_the_last(const std::vector<SiteDifference>& differences) {
  // The folder of each category's pages -> its chain.
  std::map<std::string, std::string> chains;
  for (store::Cursor c = db().query("SELECT CategoryID, CategoryParent FROM Category"); !c.eof();
       c.next()) {
    const std::string id = c.field(0).text(), parent = c.field(1).text();
    const std::string chain = parent == "0" ? id : parent + "," + id;
    // The key is the folder as category_folder returns it, and the lookup below keeps the slash at
    // the end of the path it cuts, so both must end in one to match.
    chains[site::category_folder(db(), site::split_chain(chain)).path] = chain;
  }
  std::string lines;
  for (const SiteDifference& d : differences) {
    if (d.kind != SiteDifference::Kind::kExtra || page_kind(d.path, {}) != "category sub-page")
      continue;
    const size_t slash = d.path.rfind('/');
    const auto chain = chains.find(d.path.substr(0, slash + 1));
    if (chain == chains.end()) continue;
    // Parsing starts after the last underscore and stops at the first character that is no digit,
    // so a name ending in _12.html gives 12.
    const long long page = std::atoll(d.path.c_str() + d.path.rfind('_') + 1);
    // Read at the time of the call, which the test makes after the regeneration, so the last page
    // is by the new numbering. A category left without articles has no maximum and counts as 0,
    // which puts each of its numbered sub-pages beyond the last.
    const long long last =
        db().query("SELECT COALESCE(MAX(PageNo), 0) FROM News WHERE CategoryID = ?",
                   {chain->second})
            .field(0)
            .integer();
    if (page > last)
      lines += "  " + d.path + ": sub-page " + std::to_string(page) + " of " + chain->second +
               ", whose last is " + std::to_string(last) + "\n";
  }
  return lines;
}

std::vector<std::string> PublishSite::topic_folders() {
  std::vector<std::string> folders;
  for (store::Cursor c = db().query("SELECT SpecialtyPath FROM SpecialtyCategory"); !c.eof();
       c.next())
    folders.push_back(c.field(0).text());
  return folders;
}

// A copy, not a view: the test takes one before the regeneration and one after, and renumbered
// compares them.
std::map<long long, long long> PublishSite::page_numbers() {
  std::map<long long, long long> numbers;
  for (store::Cursor c = db().query("SELECT NewsID, PageNo FROM News"); !c.eof(); c.next())
    numbers[c.field(0).integer()] = c.field(1).integer();
  return numbers;
}

// Only articles in both maps are compared; one added or deleted in between is passed over. All
// changes are counted but just the first ten by NewsID are listed, so 12 moved articles give the
// number 12 and ten entries such as 57: 2->3.
std::string renumbered(const std::map<long long, long long>& before,
                       const std::map<long long, long long>& after) {
  std::ostringstream out;
  long changed = 0;
  for (const auto& [id, page] : after) {
    const auto was = before.find(id);
    if (was == before.end() || was->second == page) continue;
    if (++changed <= 10) out << " " << id << ": " << was->second << "->" << page;
  }
  if (changed == 0) return "";
  return std::to_string(changed) + " articles on other sub-pages after the regeneration" +
         " (NewsID: PageNo before->after)" + out.str();
}

}  // namespace orvo::testing
