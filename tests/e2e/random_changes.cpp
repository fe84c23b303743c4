#include "e2e/random_changes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>

#include "e2e/page_form.h"

namespace orvo::testing {

namespace {

constexpr const char* kNewsSave = "/admin/news/NewsSave.asp";
constexpr const char* kReviews = "/admin/news/ReviewManage.asp";
constexpr const char* kSettings = "/admin/base/Config.asp";
constexpr const char* kCategories = "/admin/news/CategoryManage.asp";
constexpr const char* kTopics = "/admin/Specialty/SpecialtyManage.asp";
// Fewer than the 10 of a review page: every review stays on page 1.
constexpr int kMostReviews = 8;

std::string encoded(const std::string& value) {
  std::string out;
  for (const unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string joined(const std::vector<long long>& ids) {
  std::string out;
  for (const long long id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

// The page's text without its markup, in short, for a problem's line.
std::string gist(const std::string& page) {
  std::string text;
  bool in_tag = false;
  for (const char c : page) {
    if (c == '<') in_tag = true;
    if (!in_tag && !(std::isspace(static_cast<unsigned char>(c)) && text.ends_with(' ')))
      text += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    if (c == '>') in_tag = false;
  }
  return text.substr(0, 400);
}

}  // namespace

RandomChanges::RandomChanges(const SiteClient& client, store::Database& db, unsigned seed)
    : client_(client), db_(db), random_(seed) {}

void RandomChanges::make(int n) {
  struct Kind {
    std::string name;
    int weight;
    std::function<Made()> make;
  };
  std::vector<Kind> kinds = {
      {"add", 20, [this] { return add(); }},
      {"delete", 5, [this] { return remove_newest(); }},
      {"move", 4, [this] { return move_newest(); }},
      {"approve", 4, [this] { return approve(true); }},
      {"withdraw", 4, [this] { return approve(false); }},
      {"review-post", 10, [this] { return post_review(); }},
      {"review-approve", 2, [this] { return approve_reviews(); }},
      {"review-delete", 2, [this] { return delete_reviews(); }},
      {"reviews-held", 1, [this] { return hold_reviews(); }},
      {"topic-add", 1, [this] { return add_topic(); }},
      {"topic-change", 2, [this] { return change_topic(); }},
      {"category-change", 2, [this] { return change_category(); }},
      {"site-index-change", 1, [this] { return change_site_index(); }},
  };
  for (const auto& [aspect, weight] :
       std::initializer_list<std::pair<const char*, int>>{{"title", 6},
                                                          {"body", 5},
                                                          {"keywords", 5},
                                                          {"picture", 4},
                                                          {"date", 4},
                                                          {"placements", 5},
                                                          {"topic", 3}})
    kinds.push_back({std::string("modify-") + aspect, weight,
                     [this, aspect = std::string(aspect)] { return modify(aspect); }});
  int total = 0;
  for (const Kind& k : kinds) total += k.weight;
  for (current_ = 1; current_ <= n;) {
    int draw = uniform(1, total);
    const Kind* kind = &kinds.front();
    for (const Kind& k : kinds) {
      kind = &k;
      if ((draw -= k.weight) <= 0) break;
    }
    const Made made = kind->make();
    if (!made) continue;  // the site allows none of the kind now: another is drawn
    char number[16];
    std::snprintf(number, sizeof number, "#%03d ", current_);
    log_.push_back(number + kind->name + " " + *made);
    ++current_;
  }
}

bool RandomChanges::answered(const httplib::Result& res, int status, const std::string& expected) {
  if (res && res->status == status && res->body.find(expected) != std::string::npos) return true;
  problems_.push_back(
      "#" + std::to_string(current_) + ": expected " + std::to_string(status) + " showing \"" +
      expected + "\", got " +
      (res ? std::to_string(res->status) + ": " + gist(res->body) : std::string("no answer")));
  return false;
}

bool RandomChanges::landed(const httplib::Result& res, const std::string& expected) {
  if (!res || res->status != 303 ||
      !res->get_header_value("Location").starts_with("/admin/news/Done.asp?"))
    return answered(res, 303, expected);
  return answered(client_.get(res->get_header_value("Location")), 200, expected);
}

RandomChanges::Made RandomChanges::no_form(const httplib::Result& page, const std::string& form_id,
                                           const std::string& line) {
  answered(page, 200, "id=\"" + form_id + "\"");
  return line + ": no form";
}

int RandomChanges::uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}

std::string RandomChanges::random_date() {
  // One draw after the other: the order of a call's arguments is the compiler's.
  int parts[6];
  const int bounds[6][2] = {{2025, 2026}, {1, 12}, {1, 28}, {0, 23}, {0, 59}, {0, 59}};
  for (int i = 0; i < 6; ++i) parts[i] = uniform(bounds[i][0], bounds[i][1]);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", parts[0], parts[1], parts[2],
                parts[3], parts[4], parts[5]);
  return date;
}

long long RandomChanges::count(const std::string& sql) {
  return db_.query(sql).field(0).integer();
}

std::vector<RandomChanges::Category> RandomChanges::categories() {
  std::vector<Category> all;
  for (store::Cursor c = db_.query(
           "SELECT CategoryID, CategoryParent, CategoryName FROM Category ORDER BY CategoryID");
       !c.eof(); c.next()) {
    const std::string id = c.field(0).text(), parent = c.field(1).text();
    all.push_back({id, parent == "0" ? id : parent + "," + id, c.field(2).text()});
  }
  return all;
}

std::optional<long long> RandomChanges::random_row(const std::string& table,
                                                   const std::string& id_column,
                                                   const std::string& where) {
  const long long n = count("SELECT COUNT(*) FROM " + table + " WHERE " + where);
  if (n == 0) return std::nullopt;
  const long long at = uniform(0, static_cast<int>(n - 1));
  return db_
      .query("SELECT " + id_column + " FROM " + table + " WHERE " + where + " ORDER BY " +
             id_column + " LIMIT 1 OFFSET " + std::to_string(at))
      .field(0)
      .integer();
}

RandomChanges::Made RandomChanges::add() {
  const std::vector<Category> all = categories();
  const Category& c = all[static_cast<size_t>(uniform(0, static_cast<int>(all.size()) - 1))];
  const auto page = client_.get("/admin/news/NewsAdd.asp?CategoryName=" + encoded(c.name) +
                                "&CategoryID=" + encoded(c.chain));
  std::optional<PageForm> form = page ? PageForm::of(page->body, "editor-form") : std::nullopt;
  if (!form) return no_form(page, "editor-form", "to " + c.chain + ": no form");
  const std::string n = std::to_string(++serial_);
  const std::string date = chance(50) ? "" : random_date();
  std::vector<std::string> rates;
  for (const char* digit : {"1", "2", "3"})
    if (chance(40)) rates.push_back(digit);
  std::string topic = "0";
  if (chance(20))
    if (const auto t = random_row("SpecialtyNews", "SpecialtyNewsID", "1 = 1"))
      topic = std::to_string(*t);
  form->set("CategoryID", c.chain)
      .set("Title", "Added " + n)
      .set("Content", "<p>Added article " + n + ".</p>" +
                          (chance(20) ? "<IMG src=\"/UploadFiles/a" + n + ".gif\">" : ""))
      .set("Keyword", "k" + std::to_string(uniform(0, 88)))
      .set("Date", date)
      .set("Click", std::to_string(uniform(0, 999)))
      .set("SpecialtyNewsID", topic)
      .set_all("NewsRate", rates);
  if (chance(15)) form->set("PicPath", "/UploadFiles/p" + n + ".jpg");
  if (chance(15))
    form->set("recommend", "Yes");
  else
    form->remove("recommend");
  if (chance(85))
    form->set("Auditing", "Yes");
  else
    form->remove("Auditing");
  const long long before = count("SELECT COALESCE(MAX(NewsID), 0) FROM News");
  if (!landed(client_.post(kNewsSave, form->fields()), "The article has been added."))
    return "to " + c.chain + ": refused";
  const long long id = count("SELECT COALESCE(MAX(NewsID), 0) FROM News");
  return "NewsID " + (id > before ? std::to_string(id) : "?") + " to " + c.chain +
         (date.empty() ? " dated now" : " dated " + date) +
         (topic == "0" ? "" : " topic " + topic) +
         (form->value("Auditing").empty() ? " pending" : "");
}

RandomChanges::Made RandomChanges::modify(const std::string& aspect) {
  const std::optional<long long> id = random_row("News", "NewsID", "1 = 1");
  if (!id) return std::nullopt;
  const std::string news_id = std::to_string(*id);
  const auto page = client_.get("/admin/news/NewsAdd.asp?NewsID=" + news_id);
  std::optional<PageForm> form = page ? PageForm::of(page->body, "editor-form") : std::nullopt;
  if (!form) return no_form(page, "editor-form", "NewsID " + news_id + ": no form");
  const std::string n = std::to_string(++serial_);
  std::string what;
  if (aspect == "title") {
    form->set("Title", "Changed title " + n);
  } else if (aspect == "body") {
    // Now and then in two pages.
    form->set("Content", chance(25) ? "<p>Changed body " + n + ", first page.</p>[qx:page]<p>" +
                                          "Its second page.</p>"
                                    : "<p>Changed body " + n + ".</p>");
  } else if (aspect == "keywords") {
    std::string keywords = "k" + std::to_string(uniform(0, 88));
    if (chance(30)) keywords += "|k" + std::to_string(uniform(0, 88));
    form->set("Keyword", keywords);
    what = " to " + keywords;
  } else if (aspect == "picture") {
    const bool had = !form->value("PicPath").empty();
    form->set("PicPath", had ? "" : "/UploadFiles/m" + n + ".jpg")
        .set("PicDepict", had ? "" : "Picture " + n);
    const std::string body = form->value("Content");
    const size_t image = body.find("<IMG");
    form->set("Content", image == std::string::npos
                             ? body + "<IMG src=\"/UploadFiles/m" + n + ".gif\">"
                             : body.substr(0, image));
    what = had ? " removed" : " added";
  } else if (aspect == "date") {
    const std::string date = random_date();
    form->set("Date", date);
    what = " to " + date;
  } else if (aspect == "placements") {
    std::vector<std::string> rates;
    for (const char* digit : {"1", "2", "3"})
      if (chance(50)) rates.push_back(digit);
    form->set_all("NewsRate", rates);
    if (chance(50))
      form->set("recommend", "Yes");
    else
      form->remove("recommend");
    what = " to NewsRate '";
    for (const std::string& r : rates) what += r;
    what += form->value("recommend").empty() ? "'" : "' recommended";
  } else if (aspect == "topic") {
    std::string topic = "0";
    if (chance(70))
      if (const auto t = random_row("SpecialtyNews", "SpecialtyNewsID", "1 = 1"))
        topic = std::to_string(*t);
    what = " from " + form->value("SpecialtyNewsID") + " to " + topic;
    form->set("SpecialtyNewsID", topic);
  }
  if (!landed(client_.post(kNewsSave, form->fields()), "The article has been changed."))
    what += ": refused";
  return "NewsID " + news_id + " (" + form->value("CategoryID") + ")" + what;
}

bool RandomChanges::list_action(const Category& c, const std::vector<long long>& ids,
                                const std::string& exe, const std::string& target,
                                const std::string& expected) {
  const auto page = client_.get("/admin/news/NewsManage.asp?CategoryName=" + encoded(c.name) +
                                "&CategoryID=" + encoded(c.chain));
  std::optional<PageForm> form = page ? PageForm::of(page->body, "bulk-form") : std::nullopt;
  if (!form) return answered(page, 200, "id=\"bulk-form\"");
  std::vector<std::string> ticked;
  for (const long long id : ids) ticked.push_back(std::to_string(id));
  form->set_all("DelID", ticked).set("NewCategory", target).set("exe", exe);
  return landed(client_.post(kNewsSave, form->fields()), expected);
}

RandomChanges::Made RandomChanges::remove_newest() {
  std::vector<Category> all = categories();
  std::erase_if(all, [&](const Category& c) {
    return count("SELECT COUNT(*) FROM News WHERE CategoryID = '" + c.chain + "'") < 20;
  });
  if (all.empty()) return std::nullopt;
  const Category& c = all[static_cast<size_t>(uniform(0, static_cast<int>(all.size()) - 1))];
  std::vector<long long> ids;
  for (store::Cursor r =
           db_.query("SELECT NewsID FROM News WHERE CategoryID = ? ORDER BY NewsID DESC LIMIT " +
                         std::to_string(uniform(1, 3)),
                     {c.chain});
       !r.eof(); r.next())
    ids.push_back(r.field(0).integer());
  const bool done = list_action(c, ids, "del", "", "The selected articles have been deleted.");
  return "NewsID " + joined(ids) + " of " + c.chain + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::move_newest() {
  const std::vector<Category> all = categories();
  std::map<std::string, long long> newest;
  for (const Category& c : all)
    newest[c.chain] =
        count("SELECT COALESCE(MAX(NewsID), 0) FROM News WHERE CategoryID = '" + c.chain + "'");
  std::vector<std::pair<Category, Category>> pairs;
  for (const Category& from : all)
    for (const Category& to : all)
      if (from.id != to.id && newest[from.chain] > newest[to.chain]) pairs.emplace_back(from, to);
  if (pairs.empty()) return std::nullopt;
  const auto& [from, to] =
      pairs[static_cast<size_t>(uniform(0, static_cast<int>(pairs.size()) - 1))];
  std::vector<long long> ids;
  for (store::Cursor r = db_.query(
           "SELECT NewsID FROM News WHERE CategoryID = ? AND NewsID > ? ORDER BY NewsID DESC "
           "LIMIT " +
               std::to_string(uniform(1, 2)),
           {from.chain, newest[to.chain]});
       !r.eof(); r.next())
    ids.push_back(r.field(0).integer());
  // Oldest first: each takes the target's last page in turn, as a regeneration numbers them.
  std::reverse(ids.begin(), ids.end());
  const bool done = list_action(from, ids, "move", to.id, "The selected articles have been moved.");
  return "NewsID " + joined(ids) + " from " + from.chain + " to " + to.chain +
         (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::approve(bool approved) {
  const std::vector<Category> all = categories();
  const Category& c = all[static_cast<size_t>(uniform(0, static_cast<int>(all.size()) - 1))];
  const std::string where =
      "CategoryID = '" + c.chain + "' AND Auditing " + (approved ? "= 0" : "<> 0");
  std::vector<long long> ids;
  for (int i = uniform(1, 3); i > 0; --i)
    if (const auto id = random_row("News", "NewsID", where))
      if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
  if (ids.empty()) return std::nullopt;
  const bool done =
      approved
          ? list_action(c, ids, "auditing", "", "The selected articles have been approved.")
          : list_action(c, ids, "deauditing", "", "The selected articles have been withdrawn.");
  return "NewsID " + joined(ids) + " of " + c.chain + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::post_review() {
  const std::optional<long long> id =
      random_row("News", "NewsID",
                 "Auditing <> 0 AND (SELECT COUNT(*) FROM Review WHERE Review.NewsID = "
                 "CAST(News.NewsID AS TEXT)) < " +
                     std::to_string(kMostReviews));
  if (!id) return std::nullopt;
  const std::string n = std::to_string(++serial_);
  ++address_;
  // Each reader from an address of its own, as a proxy in front reports it:
  // no address sends more than the script takes in a minute.
  const std::string address =
      "10.9." + std::to_string(address_ / 250) + "." + std::to_string(address_ % 250 + 1);
  const auto res = client_.post("/add-review.asp",
                                {{"NewsID", std::to_string(*id)},
                                 {"ReviewName", "Reader " + n},
                                 {"ReviewContent", "Posted review " + n}},
                                {{"X-Forwarded-For", address}});
  const bool held = res && res->status == 200;
  if (!held && !answered(res, 303, "")) return "NewsID " + std::to_string(*id) + ": refused";
  if (held && !answered(res, 200, "once it is approved"))
    return "NewsID " + std::to_string(*id) + ": refused";
  return "NewsID " + std::to_string(*id) + (held ? " held" : " shown");
}

RandomChanges::Made RandomChanges::approve_reviews() {
  std::vector<long long> ids;
  for (int i = uniform(1, 2); i > 0; --i)
    if (const auto id = random_row("Review", "ReviewID", "Auditing = 0"))
      if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
  if (ids.empty()) return std::nullopt;
  const auto page = client_.get(std::string(kReviews) + "?Show=waiting");
  std::optional<PageForm> form = page ? PageForm::of(page->body, "review-form") : std::nullopt;
  if (!form) return no_form(page, "review-form", "ReviewID " + joined(ids));
  std::vector<std::string> ticked;
  for (const long long id : ids) ticked.push_back(std::to_string(id));
  form->set_all("ReviewID", ticked).set("action", "approve");
  const bool done = answered(client_.post(kReviews, form->fields()), 200, "Reviews approved:");
  return "ReviewID " + joined(ids) + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::delete_reviews() {
  const std::optional<long long> one = random_row("Review", "ReviewID", "1 = 1");
  if (!one) return std::nullopt;
  const std::string news_id =
      db_.query("SELECT NewsID FROM Review WHERE ReviewID = ?", {*one}).field(0).text();
  std::vector<long long> ids{*one};
  if (chance(40))
    if (const auto other =
            random_row("Review", "ReviewID",
                       "NewsID = '" + news_id + "' AND ReviewID <> " + std::to_string(*one)))
      ids.push_back(*other);
  const auto page = client_.get(std::string(kReviews) + "?NewsID=" + news_id);
  std::optional<PageForm> form = page ? PageForm::of(page->body, "review-form") : std::nullopt;
  if (!form) return no_form(page, "review-form", "ReviewID " + joined(ids));
  std::vector<std::string> ticked;
  for (const long long id : ids) ticked.push_back(std::to_string(id));
  form->set_all("ReviewID", ticked).set("action", "delete");
  const bool done = answered(client_.post(kReviews, form->fields()), 200, "Reviews deleted:");
  return "ReviewID " + joined(ids) + " of NewsID " + news_id + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::hold_reviews() {
  const auto page = client_.get(kSettings);
  std::optional<PageForm> form = page ? PageForm::of(page->body, "settings-form") : std::nullopt;
  if (!form) return no_form(page, "settings-form", "no form");
  const bool held = !form->value("ReviewAudit").empty();
  if (held)
    form->remove("ReviewAudit");
  else
    form->set("ReviewAudit", "1");
  const bool done =
      answered(client_.post(kSettings, form->fields()), 200, "The settings are saved.");
  return std::string(held ? "off" : "on") + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::add_topic() {
  const auto page = client_.get(std::string(kTopics) + "?SpecialtyID=1");
  std::optional<PageForm> form = page ? PageForm::of(page->body, "topic-form") : std::nullopt;
  if (!form) return no_form(page, "topic-form", "no form");
  const std::string n = std::to_string(++serial_);
  form->set("Title", "Topic " + n)
      .set("FileName", "topic" + n)
      .set("ReviewTemplet",
           "<html><body><h1>Topic " + n +
               "</h1><ul>[qx:loop qx:newscount=20,qx:newstype=ztnews]<li><a "
               "href=\"[qx:newspath]\">[qx:title]</a></li>[/qx:loop]</ul></body></html>");
  const bool done =
      answered(client_.post(kNewsSave, form->fields()), 200, "The special topic has been added.");
  const long long id = count("SELECT COALESCE(MAX(SpecialtyNewsID), 0) FROM SpecialtyNews");
  return "SpecialtyNewsID " + std::to_string(id) + " topic" + n + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::change_topic() {
  const std::optional<long long> id = random_row("SpecialtyNews", "SpecialtyNewsID", "1 = 1");
  if (!id) return std::nullopt;
  const std::string topic = std::to_string(*id);
  const auto page = client_.get(std::string(kTopics) + "?SpecialtyID=1&SpecialtyNewsID=" + topic);
  std::optional<PageForm> form = page ? PageForm::of(page->body, "topic-form") : std::nullopt;
  if (!form) return no_form(page, "topic-form", "SpecialtyNewsID " + topic);
  const std::string n = std::to_string(++serial_);
  const bool name = chance(50);
  if (name) {
    form->set("Title", "Topic renamed " + n);
  } else {
    std::string templet = form->value("ReviewTemplet");
    const size_t end = templet.rfind("</body>");
    templet.insert(end == std::string::npos ? templet.size() : end, "<p>Edition " + n + "</p>");
    form->set("ReviewTemplet", templet);
  }
  const bool done =
      answered(client_.post(kNewsSave, form->fields()), 200, "The special topic has been changed.");
  return "SpecialtyNewsID " + topic + (name ? " name" : " template") + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::change_category() {
  const std::vector<Category> all = categories();
  const Category& c = all[static_cast<size_t>(uniform(0, static_cast<int>(all.size()) - 1))];
  const auto page = client_.get(std::string(kCategories) + "?CategoryID=" + c.id);
  std::optional<PageForm> form = page ? PageForm::of(page->body, "category-form") : std::nullopt;
  if (!form) return no_form(page, "category-form", c.chain + ": no form");
  const std::string n = std::to_string(++serial_);
  static const char* const aspects[] = {"CategoryName", "NewsTemplet", "CategoryIndexTemplet",
                                        "CategorySubPageTemplet", "UpParentCategory"};
  std::string aspect = aspects[uniform(0, 4)];
  if (aspect == "UpParentCategory" && c.chain == c.id) aspect = "CategoryIndexTemplet";
  if (aspect == "CategoryName") {
    const std::string name = form->value("CategoryName");
    form->set("CategoryName", name.substr(0, name.find(' ')) + " " + n);
  } else if (aspect == "UpParentCategory") {
    // A sub-category's changes rewrite its parent's index page, or not.
    const std::string parent = c.chain.substr(0, c.chain.find(','));
    form->set("UpParentCategory", form->value("UpParentCategory").empty() ? parent : "");
  } else {
    std::string templet = form->value(aspect);
    const size_t end = templet.rfind("</body>");
    templet.insert(end == std::string::npos ? templet.size() : end, "<p>Edition " + n + "</p>");
    form->set(aspect, templet);
  }
  form->set("action", "save");
  const bool done = answered(client_.post(kCategories, form->fields()), 303, "");
  return c.chain + " " + aspect + (done ? "" : ": refused");
}

RandomChanges::Made RandomChanges::change_site_index() {
  const auto page = client_.get(kSettings);
  std::optional<PageForm> form = page ? PageForm::of(page->body, "settings-form") : std::nullopt;
  if (!form) return no_form(page, "settings-form", "no form");
  const std::string n = std::to_string(++serial_);
  std::string templet = form->value("IndexTemplet");
  const size_t end = templet.rfind("</body>");
  templet.insert(end == std::string::npos ? templet.size() : end, "<p>Edition " + n + "</p>");
  form->set("IndexTemplet", templet);
  const bool done =
      answered(client_.post(kSettings, form->fields()), 200, "The settings are saved.");
  return std::string("IndexTemplet") + (done ? "" : ": refused");
}

}  // namespace orvo::testing
