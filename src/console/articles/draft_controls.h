// The editor's draft part, for a new article or a draft: which of its
// buttons the user gets (keep, submit, publish now, schedule, unschedule,
// delete), the draft's state, its time and last error, and the notice after
// a draft button (`Done`). The rights are console/articles/draft_rights.h.
#pragma once

#include <optional>
#include <string>

#include "console/articles/article_form.h"
#include "console/frame/frame.h"
#include "store/drafts.h"

namespace orvo::console {

// The view "drafts" of editor.mustache; `draft` the stored one the form edits.
View draft_controls(const Frame& frame, const ArticleForm& form,
                    const std::optional<store::drafts::Draft>& draft);

// The notice after the draft button `done` ("save", "review", ...); "" for none.
std::string draft_done_notice(const Texts& texts, const std::string& done,
                              const store::drafts::Draft& draft);

// The state's name as lists show it.
std::string draft_state_text(const Texts& texts, const std::string& state);

// "2027-01-03 15:00:05" as a datetime-local input takes it.
std::string datetime_local(const std::string& general_date);

}  // namespace orvo::console
