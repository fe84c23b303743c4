// A form of a page as a browser sends it, for tests that post what the
// console's own pages offer: the page is parsed as HTML (entities decoded),
// and the form's controls give their fields in document order. Inputs send
// their value, checkboxes and radio buttons only when checked, a textarea
// its text, a select its selected option (the first when none is); disabled
// controls, controls without a name, buttons and file inputs send nothing.
// The test then sets what a user would change, and adds the button it
// presses.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvo::testing {

class PageForm {
 public:
  // The form with this id; nullopt when the page has none.
  static std::optional<PageForm> of(const std::string& page, const std::string& form_id);

  // The first value of `name`; "" when the form sends none.
  std::string value(const std::string& name) const;
  // Every value of `name` gives way to `value`, in the place of the first.
  PageForm& set(const std::string& name, const std::string& value);
  // Every value of `name` gives way to `values` (a ticked set of checkboxes).
  PageForm& set_all(const std::string& name, const std::vector<std::string>& values);
  PageForm& remove(const std::string& name);

  // The fields in order, as a form body sends them.
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace orvo::testing
