// The article query of one loop block: which approved articles a list
// shows, in which order, as one statement with bound parameters.
#pragma once

#include <source_location>
#include <string>

#include "publish/desk.h"
#include "store/article_lists.h"
#include "store/database.h"

namespace orvo::tmpl {

// What a block and its page say about the list.
struct ListSpec {
  std::string kinds;           // "qx:newstype=", e.g. "pic|hotnews"
  std::string block_category;  // "qx:categoryid=": one category ID, or ""
  long page = 0;               // -1 no page, 0 a category's index page, n its sub-page n
  std::string topic;           // the special-topic identifier of the page
  bool own_topic = false;      // the page is topic `topic`'s own: the work does not choose
  std::string listed_topic{};  // the topic a rewrite of topics is at; "" for `topic`
  std::string dates;           // "qx:newsdate=": one date, or a range "from|to"
  std::string override_chain;  // when not empty, lists use it instead of their own category
  std::string current_chain;   // the page's own category chain
  std::string keywords;        // "qx:keyword=": words the body must all contain, "|"-separated
  long limit = -1;             // most rows wanted; -1 for all
};

// Its text and parameters, made by store/article_lists; the columns are
// store::article_lists::list_columns().
using ListQuery = store::article_lists::Statement;

// Builds the query. Reads the block category's parent chain from the
// database; a topic list shows the desk's named topic unless the page is a
// topic's own. Throws on a date it cannot read.
store::article_lists::Selection list_selection(
    publish::Desk& desk, const ListSpec& spec,
    std::source_location where = std::source_location::current());
// The statement of `list_selection`.
ListQuery build_list_query(publish::Desk& desk, const ListSpec& spec,
                           std::source_location where = std::source_location::current());

}  // namespace orvo::tmpl
