// An article form as hidden fields, for a button that sends it to the
// administration page as the editor would have sent it (a restored version,
// the text of a conflict stored over the current one, or handed to the
// merge editor). Each item is {name, value}; the template writes them as
// `<input type="hidden">`, the token apart.
#pragma once

#include "console/articles/article_form.h"
#include "console/frame/view.h"

namespace orvo::console {

View hidden_article_fields(const ArticleForm& form);

}  // namespace orvo::console
