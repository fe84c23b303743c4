/*
 * Parses a page with Gumbo and turns the controls below one form into name and value pairs. A
 * recursive walk picks out the controls and hands inputs and selects to their own helpers, which
 * append to one shared list. All strings are copied out of the tree, which is freed once the form
 * is built, so the setters later work on a plain vector.
 */
#include "e2e/page_form.h"

#include <gumbo.h>

#include <algorithm>

namespace orvo::testing {

namespace {

// Owns the parse tree for as long as a scope lasts. Gumbo's nodes also point into the source text,
// so `html` must outlive this object.
struct ParsedPage {
  explicit ParsedPage(const std::string& html)
      : output(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size())) {}
  ~ParsedPage() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
  // A copy would free the same tree twice.
  ParsedPage(const ParsedPage&) = delete;
  ParsedPage& operator=(const ParsedPage&) = delete;

  GumboOutput* output;
};

// A missing attribute gives nullopt, an empty one "". The callers need the difference: a checked
// box without a value sends "on", one with value="" sends "".
std::optional<std::string> attribute(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  if (!a) return std::nullopt;
  return std::string(a->value);
}

// Presence alone counts, as HTML has it for boolean attributes: checked="false" is still checked.
bool has(const GumboElement& e, const char* name) {
  return gumbo_get_attribute(&e.attributes, name) != nullptr;
}

std::string text_of(const GumboNode* node) {
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
      node->type == GUMBO_NODE_CDATA)
    return node->v.text.text;
  if (node->type != GUMBO_NODE_ELEMENT) return "";
  std::string text;
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i)
    text += text_of(static_cast<const GumboNode*>(children.data[i]));
  return text;
}

const GumboNode* find_by_id(const GumboNode* node, const std::string& id) {
  if (node->type != GUMBO_NODE_ELEMENT) return nullptr;
  // An element without an id compares as nullopt and so matches no id, not even an empty one.
  if (attribute(node->v.element, "id") == id) return node;
  const GumboVector& children = node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i)
    if (const GumboNode* found = find_by_id(static_cast<const GumboNode*>(children.data[i]), id))
      return found;
  return nullptr;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

void add_input(const GumboElement& e, const std::string& name, Fields& fields) {
  std::string type = attribute(e, "type").value_or("text");
  // Type names are case-insensitive in HTML, so SUBMIT must be skipped like submit.
  std::transform(type.begin(), type.end(), type.begin(), ::tolower);
  if (type == "submit" || type == "button" || type == "reset" || type == "image" || type == "file")
    return;
  if ((type == "checkbox" || type == "radio") && !has(e, "checked")) return;
  const std::string fallback = type == "checkbox" || type == "radio" ? "on" : "";
  fields.emplace_back(name, attribute(e, "value").value_or(fallback));
}

void add_select(const GumboNode* select, const std::string& name, Fields& fields) {
  std::optional<std::string> first, chosen;
  const GumboVector& children = select->v.element.children;
  // Options may stand in groups: the whole subtree is looked at.
  std::vector<const GumboNode*> todo(children.length);
  for (unsigned i = 0; i < children.length; ++i)
    todo[i] = static_cast<const GumboNode*>(children.data[i]);
  // The list grows while it is walked, so the loop goes by index and reads the size afresh each
  // time; push_back may move the elements and would invalidate iterators.
  for (size_t i = 0; i < todo.size(); ++i) {
    const GumboNode* node = todo[i];
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    if (e.tag == GUMBO_TAG_OPTION) {
      // An option without a value attribute sends its text.
      const std::string value = attribute(e, "value").value_or(text_of(node));
      if (!first) first = value;
      if (has(e, "selected") && !chosen) chosen = value;
    } else {
      for (unsigned j = 0; j < e.children.length; ++j)
        todo.push_back(static_cast<const GumboNode*>(e.children.data[j]));
    }
  }
  // A select without any option adds no field.
  if (chosen || first) fields.emplace_back(name, chosen ? *chosen : *first);
}

void collect(const GumboNode* node, Fields& fields) {
  if (node->type != GUMBO_NODE_ELEMENT) return;
  const GumboElement& e = node->v.element;
  const std::optional<std::string> name = attribute(e, "name");
  const bool control =
      e.tag == GUMBO_TAG_INPUT || e.tag == GUMBO_TAG_TEXTAREA || e.tag == GUMBO_TAG_SELECT;
  if (control) {
    if (!name || name->empty() || has(e, "disabled")) return;
    if (e.tag == GUMBO_TAG_INPUT) add_input(e, *name, fields);
    if (e.tag == GUMBO_TAG_TEXTAREA) {
      std::string text = text_of(node);
      // A line break right after the start tag belongs to the markup, not the text.
      if (text.starts_with('\n')) text.erase(0, 1);
      fields.emplace_back(*name, text);
    }
    if (e.tag == GUMBO_TAG_SELECT) add_select(node, *name, fields);
    // A control's children are not walked, since its helper or the text branch has already read
    // what it needs from them.
    return;
  }
  for (unsigned i = 0; i < e.children.length; ++i)
    collect(static_cast<const GumboNode*>(e.children.data[i]), fields);
}

}  // namespace

std::optional<PageForm> PageForm::of(const std::string& page, const std::string& form_id) {
  const ParsedPage parsed(page);
  const GumboNode* form = find_by_id(parsed.output->root, form_id);
  // An element that has the id but is not a form counts as no form.
  if (!form || form->v.element.tag != GUMBO_TAG_FORM) return std::nullopt;
  PageForm result;
  collect(form, result.fields_);
  return result;
}

// A field sent empty and a field not sent look the same here; `fields` tells them apart.
std::string PageForm::value(const std::string& name) const {
  for (const auto& [n, v] : fields_)
    if (n == name) return v;
  return "";
}

PageForm& PageForm::set(const std::string& name, const std::string& value) {
  return set_all(name, {value});
}

// With b=1, a=2, c=3, a=4, setting a to x and y gives b=1, a=x, a=y, c=3. A name not yet present
// goes to the end, and an empty list of values just removes the name.
PageForm& PageForm::set_all(const std::string& name, const std::vector<std::string>& values) {
  const auto first = std::find_if(fields_.begin(), fields_.end(),
                                  [&](const auto& field) { return field.first == name; });
  // Kept as an index, because the removal invalidates iterators. It still fits afterwards: no
  // removed field stands before the first one.
  const size_t at = static_cast<size_t>(first - fields_.begin());
  remove(name);
  std::vector<std::pair<std::string, std::string>> added;
  for (const std::string& v : values) added.emplace_back(name, v);
  fields_.insert(fields_.begin() + static_cast<long>(std::min(at, fields_.size())), added.begin(),
                 added.end());
  return *this;
}

PageForm& PageForm::remove(const std::string& name) {
  std::erase_if(fields_, [&](const auto& field) { return field.first == name; });
  return *this;
}

}  // namespace orvo::testing
