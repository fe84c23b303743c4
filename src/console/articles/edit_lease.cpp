/*
 * Names the record an editor has open as a target string, checks the form of such strings, and
 * renews a user's lease while listing the other holders.
 */
#include "console/articles/edit_lease.h"

#include "store/edit_leases.h"

namespace orvo::console {

namespace {

bool all_digits(std::string_view s) {
  // Eighteen digits always fit a signed 64-bit integer; an empty string is no id.
  return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
}

// "10:42" of "2026-01-01 10:42:07".
std::string hour_and_minute(const std::string& general) {
  // Sixteen characters reach the end of the minutes (11 + 5). Shorter text comes back whole,
  // because substr throws when its start lies past the end.
  return general.size() >= 16 ? general.substr(11, 5) : general;
}

}  // namespace

std::string lease_target(const ArticleForm& form, const host::Request& fields) {
  if (form.modify) return all_digits(form.news_id) ? "news:" + form.news_id : "";
  const std::string draft = fields.value("DraftID");
  return all_digits(draft) ? "draft:" + draft : "";
}

bool is_lease_target(std::string_view target) {
  for (const std::string_view kind : {"news:", "draft:"})
    if (target.starts_with(kind)) return all_digits(target.substr(kind.size()));
  return false;
}

HeldLease hold_lease(Frame& frame, const std::string& target) {
  const std::string& user = frame.user()->name;
  HeldLease held;
  held.until = store::edit_leases::hold(frame.db(), target, user, general_date(frame.clock().now()),
                                        kLeaseLifetimeMs);
  std::string& editing = held.editing;
  for (store::Cursor c = store::edit_leases::others(frame.db(), target, user); !c.eof(); c.next()) {
    if (!editing.empty()) editing += "; ";
    editing += frame.texts().format(
        "EditingSince", {c.field("UserName").text(), hour_and_minute(c.field("Since").text())});
  }
  return held;
}

}  // namespace orvo::console
