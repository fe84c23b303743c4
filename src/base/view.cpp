/*
 * Fills a view in place; both calls return the view itself for chaining and throw when it holds
 * another kind.
 */
#include "base/view.h"

#include <stdexcept>

namespace orvo {

View& View::set(std::string_view key, View value) {
  auto* members = std::get_if<Members>(&value_);
  if (!members) throw std::logic_error("View::set on a view that is not an object");
  // Searching first keeps names unique; a replaced member holds its place in the order.
  for (auto& [name, member] : *members)
    if (name == key) {
      member = std::move(value);
      return *this;
    }
  members->emplace_back(std::string(key), std::move(value));
  return *this;
}

View& View::add(View item) {
  auto* items = std::get_if<Items>(&value_);
  if (!items) throw std::logic_error("View::add on a view that is not a list");
  items->push_back(std::move(item));
  return *this;
}

}  // namespace orvo
