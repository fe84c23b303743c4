#include "news/news_store.h"

#include <optional>

#include "base/clock.h"
#include "base/date_text.h"
#include "base/failure.h"
#include "base/text.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/permission.h"
#include "front/request_paths.h"
#include "news/news_form.h"
#include "publish/changed_pages.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/drafts.h"
#include "store/folder_locks.h"
#include "store/keyed_lock.h"
#include "store/revisions.h"

namespace orvo::news {

namespace {

using store::Value;

// A yes/no form field: empty, "0", "false", "no" and "off" are no.
Value yes_no(const std::string& submitted) {
  const std::string v = text::to_lower(text::trim(submitted));
  return Value::yes_no(!(v.empty() || v == "0" || v == "false" || v == "no" || v == "off"));
}

// A number field: empty is 0; anything else must be a whole number.
Value whole_number(const std::string& submitted, const char* field) {
  if (text::trim(submitted).empty()) return Value(0);
  const auto n = text::parse_integer(submitted);
  if (!n)
    throw Failure(failure_number::kTypeMismatch,
                  std::string("Type mismatch: ") + field + " '" + submitted + "'");
  return Value(static_cast<std::int64_t>(*n));
}

Value optional_text(const std::optional<std::string>& v) {
  return v ? Value(*v) : Value();
}

// The fields that `add` and `modify` both write from the form.
void set_common(store::WritableResult& row, const NewsForm& f) {
  row.set("Title", f.title);
  row.set("Content", f.content);
  row.set("Keyword", f.keywords);
  row.set("InputDate", f.input_date);
  row.set("Source", f.source);
  row.set("Author", f.author);
  row.set("Editer", f.editor);
  row.set("Click", whole_number(f.click, "Click"));
  row.set("Recommend", yes_no(f.recommend));
  row.set("PicPath", optional_text(f.pic_path));
  row.set("PicDepict", optional_text(f.pic_depict));
  row.set("SourceUrl", f.source_url);
  row.set("SpecialtyNewsID", whole_number(f.specialty, "SpecialtyNewsID"));
  row.set("ObjUrl", f.obj_url);
  row.set("TitleNews", f.title_news);
  row.set("TitleColor", f.title_color);
  row.set("NewsRate", f.rate);
  row.set("sTitle", f.short_title);
  row.set("sTitleColor", f.short_title_color);
}

// The second that a date folder and file name ("20050301", "093005") stand for.
std::optional<LocalTime> moment_of(const std::string& d, const std::string& n) {
  if (d.size() == 8 && n.size() == 6)
    if (const auto t =
            parse_date_text(d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " +
                            n.substr(0, 2) + ":" + n.substr(2, 2) + ":" + n.substr(4, 2)))
      return t->time;
  return std::nullopt;
}

// The second the form preparation named the article after.
LocalTime prepared_moment(front::Context& ctx, const NewsForm& f) {
  return moment_of(f.date_path, f.file_name).value_or(ctx.clock().now());
}

bool name_taken(store::Database& db, const std::string& chain, const LocalTime& t) {
  return !store::articles::name_held(db, chain, site::date_path(t), site::file_name(t)).eof();
}

// Inserts the row under the second `t`; false when the unique index finds
// that name already held in the category.
bool inserted(store::Database& db, store::WritableResult& row, const LocalTime& t) {
  row.set("FileName", site::file_name(t));
  row.set("DatePath", site::date_path(t));
  try {
    db.attempt([&] { row.update(); });
    return true;
  } catch (const store::DbError& e) {
    if (!e.unique_conflict()) throw;
    return false;
  }
}

constexpr int kSecondsToTry = 3600;

// The draft an ADD publishes (`DraftID`), or none for an article typed
// straight in; a value that is no key names no draft and is refused.
std::optional<std::int64_t> draft_of(front::Context& ctx) {
  const std::string submitted(text::trim(ctx.request().value("DraftID")));
  if (submitted.empty()) return std::nullopt;
  const auto id = text::parse_integer(submitted);
  if (!id || *id <= 0)
    throw Failure(failure_number::kTypeMismatch, "Type mismatch: DraftID '" + submitted + "'");
  return static_cast<std::int64_t>(*id);
}

// Inside the ADD's transaction, so that a draft becomes one article at most:
// a second publish of it (another server, a second click) finds it published
// and throws, which rolls the new row back.
void publish_draft(store::Database& db, std::int64_t draft, std::int64_t news_id) {
  if (!store::drafts::mark_published(db, draft, news_id))
    throw Failure(failure_number::kInvalidArgument,
                  "the draft " + std::to_string(draft) + " is published already or gone");
}

// A change rewrites and removes the files of the row's own place: a form
// that names another (another article's files) is refused before anything
// changes.
void refuse_other_files(front::Context& ctx, const NewsForm& f, const std::string& chain,
                        const std::string& date_path, const std::string& file_name) {
  if (f.chain != chain || f.date_path != date_path || f.file_name != file_name) refuse_form(ctx);
}

// A form opened on another version than the row's (`Version`, its
// RowVersion then) would undo the changes made since: it stores nothing and
// gets the conflict box. A form without one is taken as it comes.
void refuse_stale(front::Context& ctx, const std::string& row_version) {
  const std::string opened_on(text::trim(ctx.request().value("Version")));
  if (opened_on.empty() || opened_on == row_version) return;
  front::succeed(ctx, "true", front::lang(ctx, "NewsSave_News_Conflict"), 1, "", "");
  front::end_request();
}

// Remote images are named after the article, so they are fetched once its
// row holds the name, and no lock waits for the fetches. A failure is
// reported and leaves the article, and its pages, with the body as stored.
void localise_stored(front::Context& ctx, NewsForm& f) {
  const std::string stored = f.content;
  if (!localise_images(ctx, f) || f.content == stored) return;
  if (!front::guarded(ctx, "add", [&] {
        store::Database& db = ctx.db();
        // The body's write counts as a new version of the row: the pages
        // then carry this one, or their own write would drop them.
        db.transaction([&] {
          const publish::ArticleChange change(db, f.article.news_id);
          store::articles::set_content(db, f.article.news_id, f.content);
          change.enqueue(db, f.article.news_id);
          f.article.row_version =
              store::articles::row_version(db, f.article.news_id).field(0).text();
        });
      }))
    f.content = f.article.body = stored;
}

}  // namespace

std::optional<ArticleName> free_name(store::Database& db, const std::string& chain,
                                     const std::string& date_path, const std::string& file_name,
                                     const std::function<bool(const ArticleName&)>& pages_left) {
  std::optional<LocalTime> t = moment_of(date_path, file_name);
  for (int tries = 0; t && tries < kSecondsToTry; ++tries, t = seconds_later(*t, 1)) {
    const ArticleName name{site::date_path(*t), site::file_name(*t)};
    if (!name_taken(db, chain, *t) && !pages_left(name)) return name;
  }
  return std::nullopt;
}

bool add(front::Context& ctx, NewsForm& f) {
  const bool stored = front::guarded(ctx, "add", [&] {
    store::Database& db = ctx.db();
    std::int64_t id = 0;
    const std::optional<std::int64_t> draft = draft_of(ctx);
    // Concurrent adds to one category would choose the same last page from
    // what they read before either row was in: the category's lock, taken
    // before the choice, makes choosing and inserting one step for adds and
    // moves into it, and leaves other categories' writers alone. A file name
    // two adds both find free is settled by the unique index, the later one
    // taking the next second; the look before the insert also keeps a
    // database made before that index right.
    db.transaction([&] {
      store::lock_key(db, "category", f.chain);
      const publish::ArticleChange change = publish::ArticleChange::adding(db, f.chain);
      f.page_no = new_page_number(db, f.chain, f.page_size, f.highest_page);
      store::WritableResult row = store::articles::writable_new(db);
      row.add_new();
      set_common(row, f);
      row.set("CategoryID", f.chain);
      row.set("PageNo", Value(f.page_no));
      // Ticking the box publishes only for a holder of the approval key;
      // anyone else's article waits for approval.
      row.set("Auditing", front::holds_permission(ctx.user_class, ctx.permissions, "news|auditing")
                              ? yes_no(f.auditing)
                              : Value::yes_no(false));
      row.set("InputUser", ctx.user_name);
      row.set("ChangedBy", ctx.user_name);
      f.article.changed_at = general_date(ctx.clock().now());
      row.set("ChangedAt", f.article.changed_at);
      LocalTime t = prepared_moment(ctx, f);
      // A delete or move removes the pages of a name after its row: until
      // then the name is not free (see `remove_pages`, which takes the same
      // folder's lock to look and remove).
      const auto pages_left = [&](const LocalTime& at) {
        store::lock_key(db, "folder", f.folder_path + site::date_path(at));
        return ctx.files().file_exists(front::site_root_folder(ctx) /
                                       (f.folder_path + site::date_path(at)) /
                                       (site::file_name(at) + "." + f.ext));
      };
      for (int tries = 0; name_taken(db, f.chain, t) || pages_left(t) || !inserted(db, row, t);
           ++tries, t = seconds_later(t, 1))
        if (tries == kSecondsToTry)
          throw Failure(failure_number::kInvalidArgument,
                        "no free file name in the hour after " + f.date_path + "/" + f.file_name);
      f.file_name = site::file_name(t);
      f.date_path = site::date_path(t);
      id = row.field("NewsID").integer();
      if (draft) publish_draft(db, *draft, id);
      f.article.row_version = row.field("RowVersion").text();
      change.enqueue(db, id);
    });
    // The page writers name the article's files after what was stored.
    f.article.file_name = f.file_name;
    f.article.date_path = f.date_path;
    f.article.news_id = std::to_string(id);
  });
  if (stored) localise_stored(ctx, f);
  return stored;
}

bool chkmodify(front::Context& ctx, const NewsForm& f) {
  return front::guarded(ctx, "modify", [&] {
    store::Cursor row = store::articles::owner_place(ctx.db(), ctx.request().value("NewsID"));
    const std::string owner = row.field("InputUser").text();
    front::chkpermission(ctx, owner == ctx.user_name ? "news|modify" : "news|he|modify");
    refuse_other_files(ctx, f, row.field("CategoryID").text(), row.field("DatePath").text(),
                       row.field("FileName").text());
  });
}

bool modify(front::Context& ctx, NewsForm& f) {
  return front::guarded(ctx, "modify", [&] {
    // The old pages go by a pattern made of these names: checked before the
    // row changes, whoever prepared them.
    site::checked(f.date_path, "DatePath");
    site::checked(f.file_name, "FileName");
    store::Database& db = ctx.db();
    // One transaction: a move between the look at the row's files and the
    // change would leave them elsewhere. The version is read in it too, so
    // that it is this write's: the pages then go in only while no later
    // write came.
    db.transaction([&] {
      const std::string id = ctx.request().value("NewsID");
      // Held from here to the commit: no other change comes between the
      // look at the version and this write, nor takes this kept version's number.
      store::Cursor locked = store::articles::locked_row_version(db, id);
      // No row: the writable one below reports that the article is gone.
      const std::string version = locked.eof() ? "" : locked.field(0).text();
      const publish::ArticleChange change(db, id);
      store::WritableResult row = store::articles::writable(db, id);
      const bool own = row.field("InputUser").text() == ctx.user_name;
      // Asked again for callers that skip `chkmodify`; a second ask writes nothing.
      front::chkpermission(ctx, own ? "news|modify" : "news|he|modify");
      refuse_other_files(ctx, f, row.field("CategoryID").text(), row.field("DatePath").text(),
                         row.field("FileName").text());
      refuse_stale(ctx, version);
      const std::int64_t news_id = row.field("NewsID").integer();
      store::revisions::keep_current(db, news_id);
      store::revisions::prune(db, news_id, store::revisions::keep_setting(db));
      if (ctx.permissions.find(own ? "news|unaumodifyed" : "news|he|unaumodifyed") !=
          std::string::npos)
        row.set("Auditing", Value::yes_no(false));
      set_common(row, f);
      row.set("ChangedBy", ctx.user_name);
      f.article.changed_at = general_date(ctx.clock().now());
      row.set("ChangedAt", f.article.changed_at);
      row.update();
      f.article.row_version = store::articles::row_version(db, row.field("NewsID")).field(0).text();
      f.page_no = static_cast<long>(row.field("PageNo").integer());
      f.article.news_id = row.field("NewsID").text();
      change.enqueue(db, f.article.news_id);
    });
    {
      // A page writer that checked the row before this write renames its
      // page in before this write's pages go, which replace it; a later one
      // finds the new version and drops its page (pages/article_files.h).
      const auto root = front::site_root_folder(ctx);
      const store::FolderLock barrier = store::lock_site_folder(
          ctx.db(), ctx.files(), root, root / (f.folder_path + f.date_path), true);
    }
  });
}

void remove_old_pages(front::Context& ctx, const NewsForm& f,
                      const std::vector<std::string>& pages) {
  front::guarded(ctx, "modify", [&] {
    // Pages that could not be made leave the old ones standing.
    if (pages.empty()) return;
    const auto root = front::site_root_folder(ctx);
    const auto folder = root / (f.folder_path + site::checked(f.date_path, "DatePath"));
    const std::string& name = site::checked(f.file_name, "FileName");
    // Page writers check the row and rename under the folder's shared lock
    // (see pages/article_files.h): none is half-way while the files go.
    const store::FolderLock lock =
        store::lock_site_folder(ctx.db(), ctx.files(), root, folder, true);
    ctx.files().delete_files(folder, name + ".*", pages);
    ctx.files().delete_files(folder, name + "-*.*", pages);
  });
}

}  // namespace orvo::news
