// /admin/news/EditLease.asp: the editor's heartbeat. A POST of `Target`
// holds the user's lease of it and answers {"editing": "...", "until": N}
// (who else is editing, as the editor shows it, and the lease's end); with
// `End=1` it ends the lease (the editor's page goes) unless it no longer
// ends at the `Until` sent (a page opened since holds it), and answers 204.
#include "base/json_text.h"
#include "base/text.h"
#include "console/articles/edit_lease.h"
#include "console/frame/pages.h"
#include "store/edit_leases.h"

namespace orvo::console {

host::SiteAnswer edit_lease_page(Frame& frame) {
  if (frame.request().method != "POST") return json_answer(405);
  const std::string target = frame.fields().value("Target");
  if (!is_lease_target(target)) return json_answer(400);
  if (frame.fields().value("End") == "1") {
    const auto until = text::parse_integer(frame.fields().value("Until"));
    store::edit_leases::end(frame.db(), target, frame.user()->name,
                            until ? std::optional<std::int64_t>(*until) : std::nullopt);
    return json_answer(204);
  }
  const HeldLease held = hold_lease(frame, target);
  return json_answer(200, "{\"editing\":" + text::json_string(held.editing) +
                              ",\"until\":" + std::to_string(held.until) + "}");
}

}  // namespace orvo::console
