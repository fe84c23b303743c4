/*
 * Carries a parsed WXR export or feed into an instance. Categories, authors and attachments are
 * taken first, because they fill the maps from which each article's category, author name and
 * image addresses are looked up. Articles are stored by running the administration page with an
 * ADD form, while users, reviews and ledger rows are written directly to the database. The ledger
 * is asked before each item is taken and told afterwards, which makes a repeated import skip what
 * is already here. A final page run regenerates the site if anything visible was added.
 */
#include "app/import_run.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "app/import_categories.h"
#include "app/import_ledger.h"
#include "app/import_page_run.h"
#include "app/import_source.h"
#include "app/import_uploads.h"
#include "app/instance.h"
#include "base/date_text.h"
#include "base/html_text.h"
#include "base/text.h"
#include "console/articles/editor_guard.h"
#include "news/html_clean.h"
#include "news/writer_html.h"
#include "remote/fetch.h"
#include "site/plain_name.h"
#include "store/categories.h"
#include "store/reviews.h"
#include "store/settings.h"
#include "store/users.h"

namespace orvo::app::import {

namespace fs = std::filesystem;

namespace {

// The rights of a writer: drafts only, nothing published without an editor.
constexpr const char* kWriterKeys = "news|draft";

// Binary mode keeps the bytes as they are, so no line ends are translated before parsing.
std::string read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool is_address(const std::string& s) {
  return s.starts_with("http://") || s.starts_with("https://");
}

std::string feed_bytes(const std::string& feed, const std::vector<std::string>& allow) {
  if (!is_address(feed)) return read_whole(feed);
  const remote::FetchResult got = remote::fetch_remote(feed, remote::parse_allow_list(allow));
  if (!got.body) throw std::runtime_error(feed + ": cannot be fetched: " + got.error);
  return *got.body;
}

// Bodies of the export keep paragraphs as blank lines; a body with block
// markup of its own is left as it is.
std::string paragraphs(const std::string& body) {
  if (body.find("<p") != std::string::npos || body.find("<P") != std::string::npos ||
      body.find("<div") != std::string::npos)
    return body;
  std::string out;
  // "a\n\nb\nc" gives <p>a</p> and <p>b<br>c</p>: the first part ends at 1, the next starts at 3
  // and runs to the end. Empty parts add nothing, so an empty body stays empty, which body_of
  // relies on.
  for (size_t at = 0; at <= body.size();) {
    const size_t end = std::min(body.find("\n\n", at), body.size());
    const std::string_view part = text::trim(std::string_view(body).substr(at, end - at));
    if (!part.empty()) out += "<p>" + text::replace_all(part, "\n", "<br>") + "</p>\n";
    at = end + 2;
  }
  return out;
}

store::Database open_instance(const InstancePaths& paths) {
  // Opening would make an empty SQLite file where none is.
  if (!store::is_postgres_address(paths.db) && !fs::exists(paths.db))
    throw std::runtime_error(paths.root.string() + " holds no instance (run orvopro init first)");
  return store::Database::open(paths.db);
}

std::string item_name(const SourceItem& item) {
  return item.kind + " " + item.guid + " (" + (item.title.empty() ? "no title" : item.title) + ")";
}

class Importer {
 public:
  // Members are initialised in the order they are declared, so paths_ must stay above db_, which
  // is opened from it.
  Importer(const fs::path& dir, const ImportOptions& options, Progress& progress)
      : paths_(dir), options_(options), progress_(progress), db_(open_instance(paths_)) {}

  Summary run(const Source& source, const std::string& source_key);

 private:
  void take_categories(const Source& source);
  bool take_category(const SourceCategory& c);
  void take_authors(const Source& source);
  void take_attachments(const Source& source);
  void take_item(const SourceItem& item);
  std::optional<Category> category_for(const SourceItem& item);
  std::string body_of(const SourceItem& item);
  std::optional<std::string> add_article(const SourceItem& item, const Category& category,
                                         const std::string& body);
  void take_comments(const SourceItem& item, const std::string& news_id);
  void count_fetched(const std::string& news_id, const std::string& body);
  void regenerate();
  std::string server_name();

  InstancePaths paths_;
  // A reference, like progress_: both belong to the caller of import_site and must outlive the
  // importer.
  const ImportOptions& options_;
  Progress& progress_;
  store::Database db_;
  // The ledger and page are optional because they can only be built in run, once the source's key
  // and the server name are known.
  std::optional<Ledger> ledger_;
  std::optional<PageRun> page_;
  // Holds only categories that exist here, taken now or earlier; a slug missing from it means its
  // children and articles cannot use it.
  std::map<std::string, std::string> category_ids_;  // slug -> CategoryID
  std::map<std::string, std::string> author_names_;  // login -> display name
  std::map<std::string, std::string> local_images_;  // attachment address -> local address
  // Attachments left for the ADD to fetch. An entry leaves when a stored article proves to hold
  // the copy; the rest are reported as skipped.
  std::map<std::string, std::string> fetched_;       // attachment address -> its ledger key
  std::vector<std::string> frame_hosts_;
  bool feed_ = false;
  std::string source_title_;  // each article's Source: the site it came from
  Summary summary_;
};

// The option wins, then the domain in the settings, then "localhost:8080" when that is missing or
// blank.
std::string Importer::server_name() {
  if (!options_.server_name.empty()) return options_.server_name;
  store::Cursor row = store::settings::your_domain(db_);
  const std::string domain = row.eof() ? "" : std::string(text::trim(row.field(0).text()));
  return domain.empty() ? "localhost:8080" : domain;
}

Summary Importer::run(const Source& source, const std::string& source_key) {
  feed_ = !options_.feed.empty();
  source_title_ = source.title;
  // The prefix keeps an export and a feed with the same id apart in the ledger.
  ledger_.emplace(db_, source_key + source.id);
  host::DeploymentSettings settings;
  settings.fetch_allow = options_.fetch_allow;
  page_.emplace(paths_, server_name(), settings, options_.user);
  frame_hosts_ = news::iframe_hosts(db_);
  // Must equal the number of step calls: each category, author and item, attachments included,
  // steps once.
  size_t total = source.categories.size() + source.authors.size() + source.items.size();
  progress_.start(total);
  take_categories(source);
  take_authors(source);
  take_attachments(source);
  for (const SourceItem& item : source.items)
    if (item.kind != "attachment") take_item(item);
  // These are not remembered in the ledger, so a later import considers them again.
  for (const auto& [address, key] : fetched_)
    summary_.skipped("attachment", key,
                     "no imported article holds a local copy of " + address +
                         " (its fetch failed, was not allowed by --fetch-allow, or no new "
                         "article uses it)");
  progress_.finish();
  // New users or attachments alone change no page, so they do not start a regeneration. Indexing
  // the map also creates these three kinds, so the summary lists them even at zero.
  if (summary_.kinds["article"].taken + summary_.kinds["review"].taken +
          summary_.kinds["category"].taken >
      0)
    regenerate();
  return summary_;
}

void Importer::take_categories(const Source& source) {
  // Parents first, whatever the file's order: a round takes those whose
  // parent is there, until a round takes none.
  std::vector<const SourceCategory*> left;
  for (const SourceCategory& c : source.categories) left.push_back(&c);
  // For C below B, B below A, in that file order, round one takes A, round two B and round three
  // C. Every round that goes on has shortened the list, so the loop ends even when parents form a
  // circle.
  for (bool moved = true; moved && !left.empty();) {
    moved = false;
    std::vector<const SourceCategory*> waiting;
    for (const SourceCategory* c : left) {
      if (!c->parent_slug.empty() && !category_ids_.contains(c->parent_slug)) {
        waiting.push_back(c);
        continue;
      }
      // Set even if the category is then refused, since it has left the list. Its children find no
      // slug in the map and end up in the skips below.
      moved = true;
      take_category(*c);
      progress_.step("category " + c->name);
    }
    left = std::move(waiting);
  }
  for (const SourceCategory* c : left) {
    summary_.skipped("category", "category " + c->slug,
                     "its parent " + c->parent_slug + " is not there");
    progress_.step("category " + c->name);
  }
}

// The parent, if one is named, must already be in category_ids_; otherwise at() throws.
// take_categories makes sure of that.
bool Importer::take_category(const SourceCategory& c) {
  const std::string key = "category:" + c.slug;
  // Taken before and still there: the same one again; one deleted since is made anew.
  if (const auto id = ledger_->find(key); id && category_of(db_, *id)) {
    // Recorded for a known category too, because articles and children new in this export still
    // look it up.
    category_ids_[c.slug] = *id;
    summary_.unchanged("category");
    return true;
  }
  const std::string parent = c.parent_slug.empty() ? "0" : category_ids_.at(c.parent_slug);
  const MadeCategory made =
      make_category(db_, paths_.site_root, c.name.empty() ? c.slug : c.name, c.slug, parent);
  if (!made.category) {
    summary_.skipped("category", "category " + c.slug, made.why);
    return false;
  }
  if (ledger_->find(key))
    db_.execute("UPDATE ImportedItems SET LocalID = ? WHERE Guid = ? AND LocalID <> ?",
                {made.category->id, key, made.category->id});
  else
    ledger_->remember(key, made.category->id);
  category_ids_[c.slug] = made.category->id;
  summary_.taken("category");
  return true;
}

void Importer::take_authors(const Source& source) {
  for (const SourceAuthor& a : source.authors) {
    progress_.step("author " + a.login);
    // Filled before any of the checks: articles show the display name even when the author is
    // skipped or was taken before.
    author_names_[a.login] = a.display_name.empty() ? a.login : a.display_name;
    const std::string key = "author:" + a.login;
    if (ledger_->find(key)) {
      summary_.unchanged("user");
      continue;
    }
    if (!site::plain_name(a.login) || a.login.size() > 50) {
      summary_.skipped("user", "author " + a.login, "the login is no usable user name");
      continue;
    }
    // Someone of this name is already a user here: that user stays as he is.
    if (store::users::named(db_, a.login)) {
      summary_.skipped("user", "author " + a.login, "a user of that name is already there");
      continue;
    }
    // User and ledger row go in together. A user without the row would look like somebody else's
    // on the next import and be skipped.
    db_.transaction([&] {
      // No password: the user cannot log in until an administrator gives one.
      store::users::insert(db_, a.login, "", "", kWriterKeys, "");
      ledger_->remember(key, a.login);
    });
    summary_.taken("user");
  }
}

// With an uploads folder the file is copied now and its new address kept for the bodies. Without
// one the attachment only waits in fetched_ until an article brings its copy.
void Importer::take_attachments(const Source& source) {
  const std::string folder = remote_folder(db_);
  for (const SourceItem& item : source.items) {
    if (item.kind != "attachment") continue;
    progress_.step("attachment " + item.title);
    const std::string key = "attachment:" + item.guid;
    if (const auto local = ledger_->find(key)) {
      // "fetched" is a marker, not an address: the place of that copy is not known here, so the
      // old address stays in the body for the ADD to handle.
      if (*local != "fetched") local_images_[item.attachment_url] = *local;
      summary_.unchanged("attachment");
      continue;
    }
    if (item.attachment_url.empty()) {
      summary_.skipped("attachment", item_name(item), "it names no file");
      continue;
    }
    if (options_.uploads.empty()) {
      // The ADD fetches it with its remote image rules; counted once a body holds the copy.
      fetched_[item.attachment_url] = key;
      continue;
    }
    const CopiedUpload copied =
        copy_upload(options_.uploads, item.attachment_url, paths_.site_root, folder);
    if (copied.address.empty()) {
      summary_.skipped("attachment", item_name(item), copied.why);
      continue;
    }
    // body_of replaces the old address with this one, so it must be known before the first article
    // is taken.
    local_images_[item.attachment_url] = copied.address;
    ledger_->remember(key, copied.address);
    summary_.taken("attachment");
  }
}

// A feed's articles and an export's pages have one category each, made on demand. A post goes into
// the first of its categories that was taken; with none, nullopt makes take_item skip it.
std::optional<Category> Importer::category_for(const SourceItem& item) {
  if (feed_) return top_category_named(db_, paths_.site_root, options_.feed_category);
  if (item.kind == "page")
    return top_category_named(db_, paths_.site_root, options_.pages_category);
  for (const std::string& slug : item.categories)
    if (const auto id = category_ids_.find(slug); id != category_ids_.end())
      return category_of(db_, id->second);
  return std::nullopt;
}

std::string Importer::body_of(const SourceItem& item) {
  std::string body = feed_ ? item.content : paragraphs(item.content);
  // The excerpt stands in for an empty body as it is, without being put into paragraphs.
  if (body.empty()) body = item.excerpt;
  // Addresses are replaced before cleaning, so the cleaner sees the body as it will be sent.
  for (const auto& [address, local] : local_images_) body = text::replace_all(body, address, local);
  // As any writer's body without the unfiltered-HTML key: the ADD runs as a
  // user who may hold it.
  return news::clean_html(body, frame_hosts_);
}

// The ledger is asked before the kind and status checks, so an article taken earlier stays
// "unchanged" even if the export now shows it as a draft.
void Importer::take_item(const SourceItem& item) {
  progress_.step(item.kind + " " + item.title);
  if (const auto id = ledger_->find(item.guid)) {
    summary_.unchanged("article");
    // A later export may hold comments approved since; an article deleted
    // here since takes none.
    const bool still_there =
        !db_.query("SELECT 1 FROM News WHERE NewsID = ?", {std::stoll(*id)}).eof();
    if (still_there) take_comments(item, *id);
    return;
  }
  if (item.kind != "post" && item.kind != "page")
    return summary_.skipped("other", item_name(item), "a " + item.kind + " is no article");
  if (item.status != "publish")
    return summary_.skipped("article", item_name(item),
                            "its status is " + (item.status.empty() ? "unknown" : item.status) +
                                ": only published items are taken");
  if (item.guid.empty()) return summary_.skipped("article", item_name(item), "it has no id");
  const std::optional<Category> category = category_for(item);
  if (!category)
    return summary_.skipped("article", item_name(item), "none of its categories was taken");
  const std::string body = body_of(item);
  const std::optional<std::string> news_id = add_article(item, *category, body);
  if (!news_id) return;
  // Written before the comments, which have keys of their own: if the import breaks off among
  // them, the next one finds the article and takes those still lacking.
  ledger_->remember(item.guid, *news_id);
  summary_.taken("article");
  count_fetched(*news_id, body);
  take_comments(item, *news_id);
}

// The page answers with HTML and not with an ID, so the new row is found by its number, title and
// category. If the highest NewsID was 41, only a row from 42 up with the same title and chain
// counts as this article.
std::optional<std::string> Importer::add_article(const SourceItem& item, const Category& category,
                                                 const std::string& body) {
  const std::string title(text::trim(item.title));
  std::string keywords;
  // Tags are joined with "|": "a" and "b" give "a|b".
  for (const std::string& tag : item.tags) keywords += (keywords.empty() ? "" : "|") + tag;
  const auto author = author_names_.find(item.creator);
  // Each cursor ends before the page runs: an open one would keep this
  // connection's view of the database from before the ADD.
  const long long before = [&] {
    // MAX over an empty table still returns a row, holding null; that counts as 0.
    store::Cursor last = db_.query("SELECT MAX(NewsID) AS n FROM News");
    return last.field("n").is_null() ? 0LL : std::stoll(last.field("n").text());
  }();
  // The title is the trimmed one, as the query below compares it with the stored title. An unknown
  // author falls back to the item's creator, and a date that does not parse is sent empty.
  host::FieldList form{{"result", "ADD"},
                       {"CategoryID", category.chain},
                       {"Title", title},
                       {"Content", body},
                       {"Keyword", keywords},
                       {"Author", author == author_names_.end() ? item.creator : author->second},
                       {"Source", source_title_},
                       {"SourceUrl", item.link},
                       {"Date", parse_date_text(item.date) ? item.date : ""},
                       {"Auditing", "Yes"}};
  const std::string answer = page_->run(form);
  store::Cursor added = db_.query(
      "SELECT MAX(NewsID) AS n FROM News WHERE NewsID > ? AND Title = ? AND CategoryID = ?",
      {before, title, category.chain});
  // A null maximum means no row matched, so the answer is read for the reason and the item stays
  // out of the ledger, free to be tried again.
  if (added.eof() || added.field("n").is_null()) {
    summary_.skipped("article", item_name(item),
                     "the administration page refused it: " + PageRun::refusal(answer));
    return std::nullopt;
  }
  return added.field("n").text();
}

// Compares the body sent with the content stored. An address sent but no longer stored was
// replaced by a local copy; one still stored was not fetched and keeps waiting for another
// article.
void Importer::count_fetched(const std::string& news_id, const std::string& body) {
  if (fetched_.empty()) return;
  store::Cursor row = db_.query("SELECT Content FROM News WHERE NewsID = ?", {std::stoll(news_id)});
  const std::string stored = row.eof() ? "" : row.field("Content").text();
  for (auto it = fetched_.begin(); it != fetched_.end();) {
    // A copy was made when the body named the address and holds it no more.
    if (body.find(it->first) != std::string::npos && stored.find(it->first) == std::string::npos) {
      // take_attachments looks for this exact word on the next import.
      ledger_->remember(it->second, "fetched");
      summary_.taken("attachment");
      it = fetched_.erase(it);
    } else {
      ++it;
    }
  }
}

// Serves both new articles and those taken earlier, so each comment is checked against the ledger
// by itself. Its key joins the item and comment ids, as in "comment:12:3".
void Importer::take_comments(const SourceItem& item, const std::string& news_id) {
  // Review pages show a review as text: the comment's markup goes, its text stays.
  const store::ReviewSettings settings = store::review_settings(db_);
  for (const SourceComment& c : item.comments) {
    const std::string key = "comment:" + item.guid + ":" + c.id;
    const std::string name = "comment " + c.id + " of " + item.kind + " " + item.guid;
    if (ledger_->find(key)) {
      summary_.unchanged("review");
      continue;
    }
    if (!c.type.empty() && c.type != "comment") {
      summary_.skipped("review", name, "a " + c.type + " is no reader's comment");
      continue;
    }
    if (!c.approved) {
      summary_.skipped("review", name, "it was not approved");
      continue;
    }
    const long long id = std::stoll(news_id);
    // Review and ledger row are stored together, so an import that breaks off leaves neither a
    // review that would be added twice nor a row without its review.
    db_.transaction([&] {
      // The page number follows from the reviews already shown: at 20 per page, 19 give page 1 and
      // 20 give page 2. It is read anew each time because the review just added counts as well.
      store::insert_review(db_, {.news_id = id,
                                 .page = store::shown_reviews(db_, id) / settings.per_page + 1,
                                 .name = c.author,
                                 .content = text::text_of_html(c.content),
                                 .address = c.address,
                                 .input_date = c.date,
                                 .approved = true});
      ledger_->remember(key, news_id);
    });
    summary_.taken("review");
  }
}

// Sends one form with a CategoryID field for every category of the instance, not only those the
// import touched.
void Importer::regenerate() {
  host::FieldList form{{"result", "Ref"}, {"reType", "12345"}};
  store::Cursor all = store::categories::all_names(db_);
  for (; !all.eof(); all.next()) form.emplace_back("CategoryID", all.field("CategoryID").text());
  // Only the two fixed fields are there, so no category exists and there is nothing to regenerate.
  if (form.size() == 2) return;
  progress_.note("regenerating the site's pages");
  const std::string answer = page_->run(form);
  // A refusal here is only noted among the skips; the articles already stored stay.
  const console::EngineBox box = console::engine_box(answer);
  if (box.kind == console::EngineBox::Kind::kRefused)
    summary_.skipped("regeneration", "the site's pages", PageRun::refusal(answer));
}

}  // namespace

Summary import_site(const fs::path& dir, const ImportOptions& options, Progress& progress) {
  // Equal means both are named or both are missing, and either is refused.
  if (options.wxr.empty() == options.feed.empty())
    throw std::runtime_error("name either a WXR export file (--wxr) or a feed (--rss)");
  // Built before the source is read, so a folder without an instance fails before a feed is
  // fetched.
  Importer importer(dir, options, progress);
  if (!options.wxr.empty())
    return importer.run(read_wxr(read_whole(options.wxr), options.wxr.string()), "wxr:");
  return importer.run(read_feed(feed_bytes(options.feed, options.fetch_allow), options.feed),
                      "feed:");
}

}  // namespace orvo::app::import
