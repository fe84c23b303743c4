#include "pages/date_tags.h"

#include <utility>

#include "base/text.h"
#include "template/normalise.h"

namespace orvo::pages {

std::string fill_date_tags(std::string text, const LocalTime& t, bool ignore_case) {
  const std::pair<const char*, int> parts[] = {
      {"[qx:year]", t.year}, {"[qx:month]", t.month},   {"[qx:day]", t.day},
      {"[qx:hour]", t.hour}, {"[qx:minute]", t.minute}, {"[qx:second]", t.second}};
  for (const auto& [tag, value] : parts)
    text = ignore_case ? tmpl::repchar(text, tag, std::to_string(value))
                       : text::replace_all(text, tag, std::to_string(value));
  // The padded form for readers; the parts above keep their unpadded values.
  const std::string padded = general_date(t).substr(0, 16);
  return ignore_case ? tmpl::repchar(text, "[qx:datetime]", padded)
                     : text::replace_all(text, "[qx:datetime]", padded);
}

}  // namespace orvo::pages
