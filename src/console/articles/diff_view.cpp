/*
 * Turns word diffs into lists for the templates, either as one merged text or as two separate
 * sides. Each piece carries three flags, of which the one for its kind is true.
 */
#include "console/articles/diff_view.h"

#include "base/word_diff.h"

namespace orvo::console {

namespace {

using Kind = text::DiffPiece::Kind;

View piece(const text::DiffPiece& p) {
  return View()
      .set("text", p.text)
      .set("same", p.kind == Kind::kSame)
      .set("removed", p.kind == Kind::kRemoved)
      .set("added", p.kind == Kind::kAdded);
}

}  // namespace

View diff_pieces(std::string_view before, std::string_view after) {
  View items = View::list();
  for (const text::DiffPiece& p : text::word_diff(before, after)) items.add(piece(p));
  return items;
}

DiffSides diff_sides(std::string_view before, std::string_view after) {
  DiffSides sides{View::list(), View::list()};
  for (const text::DiffPiece& p : text::word_diff(before, after)) {
    // Unchanged pieces pass both tests and go to both sides: from "a b" to "a c", before gets a
    // and b, after gets a and c.
    if (p.kind != Kind::kAdded) sides.before.add(piece(p));
    if (p.kind != Kind::kRemoved) sides.after.add(piece(p));
  }
  return sides;
}

}  // namespace orvo::console
