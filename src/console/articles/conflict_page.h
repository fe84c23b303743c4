// The conflict page: the editor's form was refused because the article was
// changed after the form was opened ("NewsSave_News_Conflict"). It shows the
// user's text and the current one side by side (title and body, each with
// what only it holds marked) and offers three ways on:
//   merge      the editor with the user's text, the current one beside it,
//              saving on the current version;
//   overwrite  stores the user's text on the current version;
//   drop       the editor of the current version.
#pragma once

#include <optional>
#include <string>

#include "console/articles/article_form.h"
#include "console/frame/form_tokens.h"
#include "console/frame/frame.h"

namespace orvo::console {

// Whether a refusal's message (plain text, as `engine_box` reads it) is the
// conflict's, in the site's language file.
bool is_conflict_refusal(const Frame& frame, const std::string& message);

// The page for the refused form `mine`, status 409; the editor of a new
// article when the article is gone.
host::SiteAnswer conflict_page(Frame& frame, FormTokens& tokens, const ArticleForm& mine);

// What the merge editor shows beside the user's text: the current title and
// body ({title, content}); none when the request asks for no merge
// (`Merge=1`) or the article is gone.
std::optional<View> merge_beside(Frame& frame, const ArticleForm& form);

}  // namespace orvo::console
