// A page put on the publish queue (store/publish_queue.h) by its key: the
// call a change makes, inside its own transaction, for each page it alters.
#pragma once

#include "publish/page_key.h"
#include "store/database.h"

namespace orvo::publish {

void enqueue(store::Database& db, const PageKey& key);

}  // namespace orvo::publish
