// A draft's `Fields`: the article fields of the editor's form (the names
// article_form.h lists, repeated ones in their order), urlencoded as a
// browser sends them; the form's token, action and ids stay out. And back:
// the fields of a stored draft, as a request of the administration page or
// as the editor's form.
#pragma once

#include <string>

#include "console/articles/article_form.h"
#include "host/request_fields.h"
#include "store/drafts.h"

namespace orvo::console {

std::string draft_fields_of(const host::Request& posted);
// What a draft keeps of a posted editor form: its list columns (the title
// trimmed) and its `Fields`.
store::drafts::Content draft_content_of(const host::Request& posted);
host::FieldList fields_of_draft(const std::string& fields);
// The editor's form of `draft`: a new article's, with DraftID.
ArticleForm draft_article_form(const store::drafts::Draft& draft);

}  // namespace orvo::console
