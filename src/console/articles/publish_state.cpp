/*
 * Turns one article's LiveState into a sentence, a template's values or JSON. The view looks the
 * state up itself, while the sentence and the JSON take a state the caller has read.
 */
#include "console/articles/publish_state.h"

#include "base/json_text.h"
#include "base/text.h"

namespace orvo::console {

// Live wins over failing, and failing over pending: with failing 1 and pending 4 the error is
// told, not the count. The `kind` in publish_state_view tests in the same order and must stay in
// step.
std::string publish_state_text(const Texts& texts, const store::publish_marks::LiveState& state) {
  if (state.live) return texts("PublishLive");
  if (state.failing > 0) return texts.format("PublishFailing", {state.last_error});
  return texts.format("PublishPending", {std::to_string(state.pending)});
}

View publish_state_view(Frame& frame, std::string_view news_id, const std::string& address) {
  store::publish_marks::LiveState state;
  if (const std::optional<long long> id = text::parse_integer(news_id))
    state = store::publish_marks::state(frame.db(), *id);
  return View()
      .set("news_id", news_id)
      .set("live", state.live)
      .set("kind", state.live          ? "live"
                   : state.failing > 0 ? "failing"
                                       : "publishing")
      .set("text", publish_state_text(frame.texts(), state))
      .set("address", address);
}

View publish_state_texts(const Texts& texts) {
  return View()
      .set("live", texts("PublishLive"))
      .set("pending", texts("PublishPending"))
      .set("failing", texts("PublishFailing"));
}

// The object is joined by hand, so both free texts pass through json_string; a bare quote in an
// error would end its string early.
std::string publish_state_json(const store::publish_marks::LiveState& state,
                               const std::string& address) {
  return std::string("{\"live\":") + (state.live ? "true" : "false") +
         ",\"pending\":" + std::to_string(state.pending) +
         ",\"failing\":" + std::to_string(state.failing) +
         ",\"error\":" + text::json_string(state.last_error) +
         ",\"address\":" + text::json_string(address) + "}";
}

}  // namespace orvo::console
