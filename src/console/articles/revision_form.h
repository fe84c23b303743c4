// A kept version of an article (store/revisions.h) as the editor's form, to
// store it again: its title, body and other texts, in the article's place
// as it is now (`current`: its category, files, version, clicks and
// approval, which a restore leaves as they are).
#pragma once

#include "console/articles/article_form.h"
#include "store/database.h"

namespace orvo::console {

// `revision` is positioned on a row of `revisions::one`.
ArticleForm revision_form(const ArticleForm& current, const store::Cursor& revision);

}  // namespace orvo::console
