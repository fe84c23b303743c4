/*
 * Queues a page under its stored text, together with its rank.
 */
#include "publish/page_queue.h"

#include "store/publish_queue.h"

namespace orvo::publish {

void enqueue(store::Database& db, const PageKey& key) {
  store::publish_queue::enqueue(db, key.text(), key.rank());
}

}  // namespace orvo::publish
