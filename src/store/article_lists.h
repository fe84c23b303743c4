// The statement of one list of approved articles (a loop block of a
// template): which rows it shows, in which order, with bound parameters.
//
// A Selection holds what the block asks for, already resolved to values:
// the chain it lists (alone or with its sub-chains), the sub-page, its kinds
// in the block's order, the words the body must hold and the dates. The
// statement reads list_columns(). Nothing of a Selection is spliced into the
// SQL text: every value is a parameter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/dialect.h"

namespace orvo::store::article_lists {

struct Chain {
  std::string chain;      // "2,3"
  bool with_sub = false;  // also the chains that begin with it and ","
};

// One kind of the block ("qx:newstype="), as a condition on the row.
struct Kind {
  enum Tag {
    kPicture,
    kDepicted,
    kRecommended,
    kSiteRate,
    kCategoryRate,
    kSubCategoryRate,
    kTopic
  };
  Tag tag;
  std::string topic;  // of kTopic: the SpecialtyNewsID
};

// One date selects by its parts; a range by whole dates (general dates).
struct DatePartValue {
  DatePart part;
  int value;
};

struct Selection {
  std::optional<Chain> chain;  // none: every chain
  long page = 0;               // > 0: that sub-page only
  std::vector<Kind> kinds;
  std::vector<std::string> keywords;
  std::vector<DatePartValue> date_parts;
  std::optional<std::string> from;  // InputDate at or after
  std::vector<std::string> until;   // InputDate at or before each
  bool by_clicks = false;           // the most read first, else the newest
  long limit = -1;                  // most rows; -1 for all
};

struct Statement {
  std::string sql;
  Params params;
};

// The columns every list reads, in this order. Of the body only whether it
// shows a picture is wanted: `HasPicture` is 1 when it holds "<IMG".
std::string list_columns(const Dialect& dialect);

Statement list(const Dialect& dialect, const Selection& selection);

// The condition on a row of News of being on the list, whatever its place
// in the order: a boolean SQL expression with its parameters.
Statement condition(const Dialect& dialect, const Selection& selection);

}  // namespace orvo::store::article_lists
