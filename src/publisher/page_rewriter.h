// The page of one key (publish/page_key.h) written anew, exactly as a full
// regeneration writes it: with the same writers, from the rows as they are
// now, with their atomic renames, folder locks and row-version checks.
//
//   article    the article's pages (`repagination`), in folders made when missing
//   review     review page n (`recreatereview`)
//   category   the index page and its feed, or sub-page n (`recrcategoryindex`),
//              linked to the chain's last sub-page
//   topic      the topic's page (`createspecialty`)
//   site-index the site index and the site feed (`reupindex`)
//   feeds, sitemap as the run writes them
//
// A key whose page no longer exists (its article, topic or category gone, a
// sub-page beyond the last, a chain the category no longer has) writes
// nothing. Failures are reported on the desk as every writer reports them; a
// lost connection goes on as an exception.
#pragma once

#include "publish/desk.h"
#include "publish/page_key.h"

namespace orvo::publisher {

enum class Rewrite {
  kWritten,  // the page is on disk
  kNothing,  // the key names no page any more
  kFailed,   // a failure was reported on the desk, or the work refused
};

Rewrite rewrite_page(publish::Desk& desk, const publish::PageKey& key);

}  // namespace orvo::publisher
