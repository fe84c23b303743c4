// Whether the public site shows an article's last change yet, as the console
// tells an editor (store/publish_marks.h): "live", "publishing… (N pages)"
// or "failing: error", in the list and the editor as the page loads, and as
// JSON for the script that follows the state until it is live.
//
// Input: a NewsID as stored (a whole number); any other text shows as live,
// as an article without a mark does.
#pragma once

#include <string>
#include <string_view>

#include "console/frame/frame.h"
#include "store/publish_marks.h"

namespace orvo::console {

// The state in the site's language.
std::string publish_state_text(const Texts& texts, const store::publish_marks::LiveState& state);

// The state of article `news_id` for a template: `news_id`, `live`, `kind`
// ("live", "publishing" or "failing"), `text`, and `address`, its public
// address ("" when it has none).
View publish_state_view(Frame& frame, std::string_view news_id, const std::string& address);

// The texts the script puts a state together from ("%1" for the number of
// pages or the error): `live`, `pending`, `failing`.
View publish_state_texts(const Texts& texts);

// The answer of PublishState.asp:
// {"live":true,"pending":0,"failing":0,"error":"","address":"http://..."}.
std::string publish_state_json(const store::publish_marks::LiveState& state,
                               const std::string& address);

}  // namespace orvo::console
