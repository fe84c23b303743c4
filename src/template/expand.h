// Template expansion: a stored template turned into page text. The template
// is normalised, its page tags ("[qx:lastupdate]", "[qx:ascendpage]",
// "[qx:nextpage]") are filled in, and every loop block
//   [qx:loop qx:categoryid=12,qx:newscount=10]item template[/qx:loop]
// is replaced by its rendered list of articles.
#pragma once

#include <string>

#include "publish/desk.h"
#include "template/list_render.h"

namespace orvo::tmpl {

struct PageInputs {
  long page = 0;               // -1 no page (topic pages), 0 index page, n sub-page n
  std::string next_page;       // replaces "[qx:nextpage]"; also the page's special-topic identifier
  std::string ascend_page;     // replaces "[qx:ascendpage]"
  std::string override_chain;  // when not empty, every list uses this category chain
  std::string current_chain;   // the page's own category chain
  // A topic's own page: its lists show topic `next_page`, whatever the work names.
  bool own_topic = false;
  // The topic that a rewrite of several topics is at: its lists show it,
  // unless the work names another.
  std::string listed_topic{};
  // The most text the page may grow to through its lists.
  size_t max_text = kMaxPageText;
};

// The expanded text; "" after reporting a failure. `templ` is replaced by its
// normalised form.
std::string crtemplet(publish::Desk& desk, std::string& templ, const PageInputs& page);

// Replaces every loop block of `text` (already normalised, page tags filled in)
// by its list.
std::string convert(publish::Desk& desk, const std::string& text, const PageInputs& page);

}  // namespace orvo::tmpl
