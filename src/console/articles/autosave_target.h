// Which kept text (store/autosave.h) an editor form is the text of, and
// where its editor opens again.
//
// A form with an article's `NewsID` edits "news:N", one with a `DraftID`
// edits "draft:K", any other a new article, "new". The editor's script
// (templates/autosave.js) names its target by the same rule.
#pragma once

#include <string>
#include <string_view>

#include "host/request_fields.h"
#include "host/web_host.h"
#include "store/database.h"

namespace orvo::console {

// The target of the editor form `fields` posts.
std::string autosave_target(const host::Request& fields);

// The editor that opens `target` again; a new article's in the category the
// kept form `fields` had chosen.
std::string autosave_editor_url(std::string_view target, const host::FieldList& fields);

// Drops the text `user` kept for the target of `fields`, once that form is
// stored. Never throws: a text kept beyond its article only offers itself
// again, which the editor shows as the same text.
void drop_stored_autosave(store::Database& db, const std::string& user,
                          const host::Request& fields) noexcept;

// The first value of `name` in `fields` (ASCII case ignored); "" when none.
std::string first_field(const host::FieldList& fields, std::string_view name);

}  // namespace orvo::console
