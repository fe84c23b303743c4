/*
 * Has the page's text prepared before taking the folder lock, so that the lock covers just the
 * second look at the row and the rename.
 */
#include "pages/article_files.h"

#include "base/text.h"
#include "site/site_paths.h"
#include "store/articles.h"
#include "store/folder_locks.h"

namespace orvo::pages {

namespace {

// The place row holds chain, date folder, file name and version in fields 0 to 3; the category
// folder, which takes a lookup of its own, is compared last.
bool still_there(store::Database& db, const ArticlePlace& place) {
  store::Cursor row = store::articles::place(db, place.news_id);
  if (row.eof() || row.field(1).text() != place.date_path || row.field(2).text() != place.file_name)
    return false;
  if (!place.row_version.empty() && row.field(3).text() != place.row_version) return false;
  return site::category_folder(db, site::split_chain(row.field(0).text())).path ==
         text::replace_all(place.folder_path, "\\", "/");
}

}  // namespace

bool write_article_file(publish::Desk& desk, const ArticlePlace& place,
                        const std::filesystem::path& file, const std::string& trailer,
                        const std::string& html) {
  store::PendingFile pending =
      desk.files().prepare_text_file(file, trailer + "\r\n" + html + "\r\n");
  if (place.news_id.empty()) {
    pending.commit();
    return true;
  }
  // A removal cannot come between the check and the rename (see the header).
  const store::FolderLock lock =
      store::lock_site_folder(desk.db(), desk.files(), desk.site_root(), file.parent_path(), false);
  // Leaving without a commit drops the prepared file and keeps whatever page stands there.
  if (!still_there(desk.db(), place)) return false;
  pending.commit();
  return true;
}

}  // namespace orvo::pages
