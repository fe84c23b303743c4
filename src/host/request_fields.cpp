/*
 * Looks up request fields and server variables by name, ignoring case. The search for fields lies
 * in values(), and value(), count() and item() build on it, so they agree on which values a name
 * has.
 */
#include "host/request_fields.h"

#include "base/failure.h"
#include "base/text.h"

namespace orvo::host {

FieldRequest::FieldRequest(FieldList query, FieldList form,
                           std::map<std::string, std::string> server_vars)
    : query_(std::move(query)), form_(std::move(form)), server_vars_(std::move(server_vars)) {}

// The form is searched only when the query lacks the name: with id=1 in the query and id=2 in the
// form, the result is just 1. The views point into this object's lists and must not outlive it.
std::vector<std::string_view> FieldRequest::values(std::string_view name) const {
  std::vector<std::string_view> found;
  for (const FieldList* source : {&query_, &form_}) {
    for (const auto& [key, value] : *source)
      if (text::iequals(key, name)) found.push_back(value);
    if (!found.empty()) break;
  }
  return found;
}

std::string FieldRequest::value(std::string_view name) const {
  std::string joined;
  // A flag, not joined.empty(), marks the first value, so that "" followed by "b" gives ", b".
  bool first = true;
  for (std::string_view v : values(name)) {
    if (!first) joined += ", ";
    joined += v;
    first = false;
  }
  return joined;
}

int FieldRequest::count(std::string_view name) const {
  return static_cast<int>(values(name).size());
}

std::string FieldRequest::item(std::string_view name, int index, std::source_location where) const {
  const auto found = values(name);
  if (index < 1 || index > static_cast<int>(found.size()))
    throw Failure(
        failure_number::kInvalidArgument,
        "request field " + std::string(name) + " has no value number " + std::to_string(index),
        where);
  return std::string(found[static_cast<size_t>(index - 1)]);
}

std::string FieldRequest::server_variable(std::string_view name) const {
  for (const auto& [key, value] : server_vars_)
    if (text::iequals(key, name)) return value;
  return "";
}

}  // namespace orvo::host
