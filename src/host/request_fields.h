// The fields of one request, as the query string and the posted form gave
// them, with the look-up rules of `host::Request`: query string first, names
// without regard to letter case, repeated fields kept in order.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/web_host.h"

namespace orvo::host {

using FieldList = std::vector<std::pair<std::string, std::string>>;

class FieldRequest final : public Request {
 public:
  FieldRequest(FieldList query, FieldList form, std::map<std::string, std::string> server_vars);

  std::string value(std::string_view name) const override;
  int count(std::string_view name) const override;
  std::string item(std::string_view name, int index,
                   std::source_location where = std::source_location::current()) const override;
  std::string server_variable(std::string_view name) const override;

 private:
  std::vector<std::string_view> values(std::string_view name) const;

  FieldList query_;
  FieldList form_;
  std::map<std::string, std::string> server_vars_;
};

}  // namespace orvo::host
