#include "engine/run_form.h"

#include "base/text.h"
#include "front/error_handler.h"
#include "front/lang.h"

namespace orvo::engine {

regen::RunOrder run_order_of(const host::Request& r) {
  regen::RunOrder order;
  for (int i = 1; i <= r.count("CategoryID"); ++i)
    order.categories.push_back(r.item("CategoryID", i));
  order.types = r.value("reType");
  order.from = r.value("sTime");
  order.to = r.value("eTime");
  order.first_counter = r.value("ix");
  return order;
}

void refpages(front::Context& ctx) {
  front::guarded(ctx, "refpages", [&] {
    const regen::RunOrder order = run_order_of(ctx.request());
    if (ctx.request().value("CategoryID").empty() ||
        !regen::selected_folders_plain(ctx.desk(), order.categories)) {
      front::succeed(ctx, "true", front::lang(ctx, "NewsSave_Ref_NotSelect"), 1, "", "");
      front::end_request();
    }
    const regen::RunOutcome outcome = regen::refpages(ctx.desk(), order);
    if (!outcome.succeeded()) {
      // The reason of a lost connection is the server's text: shown as text.
      const std::string message = regen::failed_run_message(ctx.desk(), outcome);
      front::succeed(ctx, "true", text::escape_html(message), 1, "", "");
      front::end_request();
    }
    front::succeed(ctx, "false", front::lang(ctx, "NewsSave_Ref_Succeed"), 1, "", "");
  });
  front::end_request();
}

}  // namespace orvo::engine
