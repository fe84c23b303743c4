// The values a page template is filled with: texts, flags, lists and nested
// objects, built by the page code and handed to `render_mustache`.
//
// A view holds no markup of its own: every text lands in the page escaped
// for HTML (mustache_page.h), so a value cannot add tags, attributes or
// template tags to the page, whatever it holds.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvo {

class View {
 public:
  using Members = std::vector<std::pair<std::string, View>>;
  using Items = std::vector<View>;

  View() : value_(Members{}) {}  // an empty object
  View(std::string_view text) : value_(std::string(text)) {}
  View(const char* text) : value_(std::string(text)) {}
  View(std::string text) : value_(std::move(text)) {}
  View(bool flag) : value_(flag) {}
  View(int number) : value_(std::to_string(number)) {}
  View(long number) : value_(std::to_string(number)) {}
  View(long long number) : value_(std::to_string(number)) {}

  static View list() {
    View v;
    v.value_ = Items{};
    return v;
  }

  // Sets a member of an object, replacing one of the same name.
  View& set(std::string_view key, View value);
  // Appends an item to a list.
  View& add(View item);

  const std::variant<std::string, bool, Items, Members>& value() const { return value_; }

 private:
  std::variant<std::string, bool, Items, Members> value_;
};

}  // namespace orvo
