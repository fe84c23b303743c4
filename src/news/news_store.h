// Storing the prepared article: `add` inserts a new row, `modify` changes the
// row the request names (after its permission check) and removes the
// article's old pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "front/context.h"
#include "news/news_form.h"

namespace orvo::news {

// All return false after reporting a failure; then nothing was stored.
//
// `add` chooses the page number and the article's file name (the prepared
// second, or the next one no article of the category holds) and inserts the
// row in one transaction, and leaves what it stored in the form and its
// article. Then it localises the remote images under that name
// and stores the body that loads the copies; a failure there is reported
// and keeps the body as it was stored.
bool add(front::Context& ctx, NewsForm& form);

struct ArticleName {
  std::string date_path, file_name;
};
// The first name at or after (`date_path`, `file_name`), a second later each
// time, that no article of the category `chain` holds and whose pages are
// not still there (`pages_left`: a delete or move removes them after the
// row); none when the name is not a second ("20050301", "093005") or the
// next hour is taken. Call it in the transaction that stores the name.
std::optional<ArticleName> free_name(store::Database& db, const std::string& chain,
                                     const std::string& date_path, const std::string& file_name,
                                     const std::function<bool(const ArticleName&)>& pages_left);
// The permission check of `modify`, on its own so that it can run before
// anything else of the change: the own or the "he" modify key, by the
// article's `InputUser`. A refusal ends the request. Both it and `modify`
// end it with the form's failure box when the request's `CategoryID`,
// `DatePath` or `FileName` are not the article's own: they only name it.
bool chkmodify(front::Context& ctx, const NewsForm& form);
// Stores the change; the old pages stay until `remove_old_pages`. The row
// as it was is kept as the article's newest version (store/revisions.h,
// pruned to `Config.RevisionKeep`), and the change is named after the
// session's user and now. A request whose `Version` is not the row's
// `RowVersion` (another change came since its form was opened) stores
// nothing and ends with the conflict box ("NewsSave_News_Conflict").
bool modify(front::Context& ctx, NewsForm& form);

// After the changed article's pages were written (`pages`, their file names
// from `pagination`): removes its other page files, those past its new last
// page and those under another extension. New pages first and old ones
// after, so that a crash in between leaves the article its pages. Nothing
// goes when `pages` is empty (the body could not be split).
void remove_old_pages(front::Context& ctx, const NewsForm& form,
                      const std::vector<std::string>& pages);

}  // namespace orvo::news
