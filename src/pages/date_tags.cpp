#include "pages/date_tags.h"

#include <utility>

#include "base/text.h"
#include "template/normalise.h"

namespace orvo::pages {

namespace {

// "2027-01-03 14:05", written by hand: it goes into every related item.
std::string padded_date_time(const LocalTime& t) {
  std::string out = "0000-00-00 00:00";
  const auto put = [&](size_t end, int value, int digits) {
    for (int i = 0; i < digits; ++i, value /= 10)
      out[end - i] = static_cast<char>('0' + value % 10);
  };
  put(3, t.year, 4);
  put(6, t.month, 2);
  put(9, t.day, 2);
  put(12, t.hour, 2);
  put(15, t.minute, 2);
  return out;
}

}  // namespace

std::string fill_date_tags(std::string text, const LocalTime& t, bool ignore_case) {
  const std::pair<const char*, int> parts[] = {
      {"[qx:year]", t.year}, {"[qx:month]", t.month},   {"[qx:day]", t.day},
      {"[qx:hour]", t.hour}, {"[qx:minute]", t.minute}, {"[qx:second]", t.second}};
  for (const auto& [tag, value] : parts) {
    if (ignore_case)
      text = tmpl::repchar(text, tag, std::to_string(value));
    else if (text.find(tag) != std::string::npos)  // a page without the tag is not copied
      text = text::replace_all(text, tag, std::to_string(value));
  }
  // The padded form for readers; the parts above keep their unpadded values.
  constexpr std::string_view kDateTime = "[qx:datetime]";
  if (ignore_case) return tmpl::repchar(text, kDateTime, padded_date_time(t));
  if (text.find(kDateTime) == std::string::npos) return text;
  return text::replace_all(text, kDateTime, padded_date_time(t));
}

}  // namespace orvo::pages
