#include "news/list_actions.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/clock.h"
#include "base/text.h"
#include "front/error_handler.h"
#include "front/lang.h"
#include "front/permission.h"
#include "front/request_paths.h"
#include "news/news_form.h"
#include "news/news_store.h"
#include "pages/article_files.h"
#include "pages/article_pages.h"
#include "pages/category_folders.h"
#include "pages/category_pages.h"
#include "pages/review_pages.h"
#include "publish/changed_pages.h"
#include "site/plain_name.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/categories.h"
#include "store/folder_locks.h"
#include "store/keyed_lock.h"
#include "store/media.h"
#include "store/reviews.h"
#include "store/settings.h"
#include "store/users.h"
#include "topics/topic_pages.h"

namespace orvo::news {

namespace {

using store::Value;

// What every list action needs of a selected article.
struct Selected {
  std::string id, file_name, date_path, chain;
  Value page_no, topic;
  std::string input_user;
};

Selected read_selected(front::Context& ctx, const std::string& id) {
  store::Cursor row = store::articles::selected(ctx.db(), id);
  return {id,
          row.field("FileName").text(),
          row.field("DatePath").text(),
          row.field("CategoryID").text(),
          row.field("PageNo"),
          row.field("SpecialtyNewsID"),
          row.field("InputUser").text()};
}

// The values an article page shows, for a moved article's new pages, and
// the version of the row they are from.
pages::Article stored_article(front::Context& ctx, const Selected& a) {
  store::Cursor row = store::articles::stored(ctx.db(), a.id);
  pages::Article article = pages::article_of_row(row);
  article.news_id = Value(a.id).text();
  return article;
}

// The own key for the user's own article, the "he" key for another's.
void check_key(front::Context& ctx, const Selected& a, const char* own, const char* others) {
  front::chkpermission(ctx, a.input_user == ctx.user_name ? own : others);
}

// The list actions that change a row name the session's user and now as its last change.
void mark_changed(front::Context& ctx, const std::string& id) {
  store::articles::mark_changed(ctx.db(), id, ctx.user_name,
                                general_date(ctx.desk().clock().now()));
}

bool is_topic(const Value& topic) {
  return !topic.is_null() && topic.text() != "0";
}

// The selected articles' stored names make the folders and the pattern
// their files are deleted by, and a move's target names the paths they are
// written to: all are checked before the first article changes, so that a
// name that is not plain leaves every article as it was.
void refuse_unsafe_names(front::Context& ctx, bool moving) {
  const host::Request& r = ctx.request();
  bool plain = true;
  if (moving) {
    const std::string target = r.value("NewCategory");
    store::Cursor t = store::categories::parent(ctx.db(), target);
    // A target without a row is reported where the move reads it.
    if (!t.eof())
      plain = site::plain_folder(
          ctx.db(), site::split_chain(site::category_chain(t.field(0).text(), target)));
  }
  for (int i = 1; plain && i <= r.count("DelID"); ++i) {
    store::Cursor row = store::articles::file_place(ctx.db(), r.item("DelID", i));
    if (row.eof()) continue;  // reported where the article is read
    plain = site::plain_name(row.field("FileName").text()) &&
            site::plain_name(row.field("DatePath").text()) &&
            site::plain_folder(ctx.db(), site::split_chain(row.field("CategoryID").text()));
  }
  if (plain) return;
  front::succeed(ctx, "true", front::lang(ctx, "NewsSave_News_AddWrong"), 1, "", "");
  front::end_request();
}

// Removes an article's pages and review pages from its date folder, when
// its first page is there under the request category's extension `ext`. Under the
// date folder's lock, which an add takes to look at the same files: an add
// that finds the name free in the table but its page still here takes
// another name (see `add`), so it never writes pages that this removal then
// takes away.
void remove_pages(front::Context& ctx, const std::string& folder_path, const Selected& a,
                  const std::string& ext) {
  const auto root = front::site_root_folder(ctx);
  const auto folder = root / (folder_path + site::checked(a.date_path, "DatePath"));
  site::checked(a.file_name, "FileName");
  // Page writers check the row and rename under the folder's shared lock
  // (see pages/article_files.h): none is half-way while the files go. Taken
  // before the transaction's keyed lock, so that waiting for it holds up no writer.
  const store::FolderLock lock = store::lock_site_folder(ctx.db(), ctx.files(), root, folder, true);
  ctx.db().transaction([&] {
    store::lock_key(ctx.db(), "folder", folder_path + a.date_path);
    if (ctx.files().file_exists(folder / (a.file_name + "." + ext)))
      ctx.files().delete_files(folder, "*" + a.file_name + "*.*");
  });
}

// The request category's sub-pages that listed the articles, then its index
// page, with its more-link to the last page of what is left.
void refresh_source_pages(front::Context& ctx, const NewsForm& f,
                          const std::vector<std::string>& page_numbers, const std::string& folder,
                          const std::string& chain) {
  publish::Desk& desk = ctx.desk();
  const pages::FilledTemplets t =
      pages::filled_templets(desk, working_category(f), last_page_number(ctx.db(), chain));
  for (const std::string& p : page_numbers)
    pages::crcategoryindex(desk,
                           {t.sub, folder, f.category_path, f.ext, f.category_path,
                            static_cast<long>(Value(p).integer())},
                           f.chain);
  pages::crcategoryindex(desk, {t.index, folder, f.category_path, f.ext, "Index", 0}, f.chain);
}

void write_with_trailer(publish::Desk& desk, const pages::ArticlePlace& place,
                        const std::filesystem::path& file, const std::string& text) {
  pages::write_article_file(desk, place, file,
                            site::trailer_line(desk.clock().now(), desk.server_name()), text);
}

// Where moved articles go: read once, before the first article moves.
struct MoveTarget {
  std::string chain, folder, templet, ext, review_templet;
  std::vector<std::string> ids;
  long page_size = 0;
};

MoveTarget move_target(front::Context& ctx, const std::string& id) {
  store::Cursor t = store::categories::move_settings(ctx.db(), id);
  MoveTarget target;
  target.chain = site::category_chain(t.field("CategoryParent").text(), id);
  target.ids = site::split_chain(target.chain);
  target.folder = site::category_folder(ctx.db(), target.ids).path;
  target.templet = t.field("NewsTemplet").text();
  target.ext = t.field("FileExt").text();
  target.review_templet = store::settings::review_template(ctx.db()).field("ReviewTemplet").text();
  target.page_size = static_cast<long>(t.field("PageSize").integer());
  return target;
}

// Re-files the article under the target. The page is chosen by the rule of
// a new article, under the target category's lock and for each article on
// its own, so neither a concurrent add or move nor the articles of this move
// overfill the target's last page. The source's pages only lose an article,
// which overfills none: its lock is not needed.
// The target may hold an article of the same name (both added in the same
// second), or the pages of one whose delete or move has not yet removed
// them: the moved one then takes the next free second, as an add does, so
// that neither overwrites nor loses the other's pages. Returns the moved
// article, with its values read after the change in the same transaction:
// its pages are then of the version this move wrote.
struct Moved {
  Selected selected;
  pages::Article stored;
};

Moved refile(front::Context& ctx, const Selected& a, const MoveTarget& target) {
  store::Database& db = ctx.db();
  Moved moved{a, {}};
  db.transaction([&] {
    store::lock_key(db, "category", target.chain);
    std::optional<long> highest;
    const long page = new_page_number(db, target.chain, target.page_size, highest);
    const auto pages_left = [&](const ArticleName& name) {
      store::lock_key(db, "folder", target.folder + name.date_path);
      return ctx.files().file_exists(front::site_root_folder(ctx) /
                                     (target.folder + name.date_path) /
                                     (name.file_name + "." + target.ext));
    };
    if (const auto name = free_name(db, target.chain, a.date_path, a.file_name, pages_left)) {
      moved.selected.date_path = name->date_path;
      moved.selected.file_name = name->file_name;
    }
    const publish::ArticleChange change(db, a.id);
    store::articles::refile(db, a.id, page, target.chain, moved.selected.date_path,
                            moved.selected.file_name);
    mark_changed(ctx, a.id);
    change.enqueue(db, a.id);
    moved.stored = stored_article(ctx, a);
  });
  return moved;
}

// The moved article's pages, split as an added article's are, and its first
// review page in the target folder.
void publish_moved(publish::Desk& desk, const Moved& moved, const MoveTarget& target) {
  const Selected& a = moved.selected;
  const std::string folder = pages::make_category_folders(desk, target.ids);
  const auto date_folder = desk.site_root() / (folder + a.date_path);
  if (!desk.files().folder_exists(date_folder)) desk.files().create_folder(date_folder);
  // The page shows the article's own stored values, not the list form's.
  pages::Article article = moved.stored;
  article.chain = target.ids;
  article.folder_path = folder;
  article.templet = target.templet;
  article.file_name = a.file_name;
  article.date_path = a.date_path;
  article.news_id = a.id;
  pages::repagination(desk, {article, target.ext, false});
  const pages::ArticlePlace place{a.id, folder, a.date_path, a.file_name, article.row_version};
  write_with_trailer(
      desk, place, date_folder / ("qx-" + a.file_name + "-1." + target.ext),
      pages::crreview(desk, target.review_templet, article.title, a.id, a.file_name, target.ext));
}

}  // namespace

void add_distinct(std::vector<std::string>& list, const std::string& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The rows go in one transaction: with each commit flushed to disk, one per
// article cost a delete of ten nine flushes. What an article that fails its
// read or its key check stops is as with a transaction each: the articles
// before it are deleted with their pages, it and those after it stay.
void del(front::Context& ctx, const NewsForm& form) {
  front::guarded(ctx, "del", [&] {
    refuse_unsafe_names(ctx, false);
    const host::Request& r = ctx.request();
    const int n = r.count("DelID");
    std::vector<std::string> page_numbers, topics;
    std::string folder, chain;
    std::vector<std::pair<std::string, Selected>> deleted;  // folder, article
    std::exception_ptr stopped;
    // The queue is the last thing the transaction locks: it holds no
    // article's row while it waits for the queue's lock.
    std::vector<std::pair<publish::ArticleChange, std::string>> changes;
    ctx.db().transaction([&] {
      changes.clear();
      for (int i = 1; i <= n && !stopped; ++i) {
        try {
          ctx.db().attempt([&] {
            const Selected a = read_selected(ctx, r.item("DelID", i));
            check_key(ctx, a, "news|del", "news|he|del");
            const std::string its_folder =
                site::category_folder(ctx.db(), site::split_chain(a.chain)).path;
            changes.emplace_back(publish::ArticleChange(ctx.db(), a.id), a.id);
            store::articles::remove(ctx.db(), a.id);
            store::media::forget_uses(ctx.db(), std::stoll(a.id));
            store::drop_reviews_of(ctx.db(), a.id);
            add_distinct(page_numbers, a.page_no.text());
            if (is_topic(a.topic)) add_distinct(topics, a.topic.text());
            folder = its_folder;
            chain = a.chain;
            deleted.emplace_back(its_folder, a);
          });
        } catch (...) {
          stopped = std::current_exception();
        }
      }
      for (const auto& [change, id] : changes) change.enqueue(ctx.db(), id);
    });
    // Only once the rows are gone: a failed delete leaves a listed article with its pages.
    for (const auto& [its_folder, a] : deleted) remove_pages(ctx, its_folder, a, form.ext);
    if (stopped) std::rethrow_exception(stopped);
    if (n == 0) return;
    for (const std::string& topic : topics) topics::createspecialty(ctx.desk(), topic);
    refresh_source_pages(ctx, form, page_numbers, folder, chain);
  });
}

void checkmove(front::Context& ctx) {
  front::guarded(ctx, "checkmove", [&] {
    const std::string target = ctx.request().value("NewCategory");
    const auto refuse = [&](const std::string& message) {
      front::succeed(ctx, "true", message, 1, "", "");
      front::end_request();
    };
    if (target.empty()) refuse(front::lang(ctx, "NewsSave_News_CheckMove_NoSelect"));
    if (target == site::split_chain(ctx.request().value("CategoryID")).back())
      refuse(front::lang(ctx, "NewsSave_News_CheckMove_NoSameness"));
    store::Cursor user = store::users::categories(ctx.db(), ctx.session().value("UserName"),
                                                  ctx.session().value("UserPassword"));
    const std::string allowed = user.field("CategoryID").text();
    if (ctx.user_class != "IUser") return;
    for (const std::string& id : text::split(allowed, ','))
      if (text::trim(id) == target) return;
    refuse(front::lang(ctx, "NewsSave_News_CheckMove_Wrong_1") + "</u>" +
           front::lang(ctx, "NewsSave_News_CheckMove_Wrong_2"));
  });
}

void movenews(front::Context& ctx, const NewsForm& form) {
  front::guarded(ctx, "movenews", [&] {
    refuse_unsafe_names(ctx, true);
    const host::Request& r = ctx.request();
    const int n = r.count("DelID");
    if (n <= 0) return;
    const MoveTarget target = move_target(ctx, r.value("NewCategory"));
    std::vector<std::string> page_numbers;
    std::string source_folder, source_chain;
    for (int i = 1; i <= n; ++i) {
      const Selected a = read_selected(ctx, r.item("DelID", i));
      check_key(ctx, a, "news|move", "news|he|move");
      add_distinct(page_numbers, a.page_no.text());
      source_folder = site::category_folder(ctx.db(), site::split_chain(a.chain)).path;
      source_chain = a.chain;
      const Moved moved = refile(ctx, a, target);
      // Only once the move is stored: a failed one leaves the article with its pages.
      remove_pages(ctx, source_folder, a, form.ext);
      publish_moved(ctx.desk(), moved, target);
    }
    refresh_source_pages(ctx, form, page_numbers, source_folder, source_chain);
  });
}

void auditingnews(front::Context& ctx, const std::string& mode) {
  front::guarded(ctx, "auditingnews", [&] {
    const host::Request& r = ctx.request();
    const int n = r.count("DelID");
    std::vector<std::string> topics;
    for (int i = 1; i <= n; ++i) {
      const Selected a = read_selected(ctx, r.item("DelID", i));
      check_key(ctx, a, "news|auditing", "news|he|auditing");
      if (is_topic(a.topic)) add_distinct(topics, a.topic.text());
      if (mode == "Yes" || mode == "No")
        ctx.db().transaction([&] {
          const publish::ArticleChange change(ctx.db(), a.id);
          store::articles::set_auditing(ctx.db(), a.id, Value::yes_no(mode == "Yes"));
          mark_changed(ctx, a.id);
          change.enqueue(ctx.db(), a.id);
        });
    }
    if (n > 0)
      for (const std::string& topic : topics) topics::createspecialty(ctx.desk(), topic);
  });
}

}  // namespace orvo::news
