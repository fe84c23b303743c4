// Word diffs (base/word_diff.h) as the console's templates show them: a list
// of pieces {text, same | removed | added}, which the partial `diff_text`
// writes with <del> and <ins>. Texts are shown as they are typed (markup as
// its source), never as markup.
#pragma once

#include <string_view>

#include "console/frame/view.h"

namespace orvo::console {

// Every piece: how `before` became `after`, in one text.
View diff_pieces(std::string_view before, std::string_view after);

// The two sides of a comparison: `before` with what only it holds marked
// removed, `after` with what only it holds marked added.
struct DiffSides {
  View before, after;
};
DiffSides diff_sides(std::string_view before, std::string_view after);

}  // namespace orvo::console
