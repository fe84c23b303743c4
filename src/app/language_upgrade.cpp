/*
 * Brings existing language files up to the built-in set of texts. Each file found is parsed next
 * to freshly built XML, the elements it lacks are copied over by name, and the file is written
 * back only if something was added.
 */
#include "app/language_upgrade.h"

#include <pugixml.hpp>
#include <sstream>

#include "app/language_texts.h"
#include "store/file_store.h"

namespace orvo::app {

namespace {

// The texts are the children of the root's first element (publish/language_file.h).
int add_missing(pugi::xml_node texts, pugi::xml_node builtin) {
  int added = 0;
  // Looks at names only, so a text with changed wording counts as present and is kept. Nodes other
  // than elements are skipped.
  for (pugi::xml_node text : builtin.children())
    if (text.type() == pugi::node_element && !texts.child(text.name())) {
      texts.append_copy(text);
      ++added;
    }
  return added;
}

}  // namespace

int complete_language_files(const std::filesystem::path& language_folder) {
  int total = 0;
  const store::FileStore files;
  for (const std::string& code : builtin_languages()) {
    const std::filesystem::path file = language_folder / code;
    if (!std::filesystem::exists(file)) continue;
    pugi::xml_document doc, builtin;
    // Also passes over a file whose root is empty, as there is no element to append to. An empty
    // texts element is enough to be filled.
    if (!doc.load_file(file.c_str()) || !doc.document_element().first_child()) continue;
    builtin.load_string(language_file_xml(code).c_str());
    const int added =
        add_missing(doc.document_element().first_child(), builtin.document_element().first_child());
    // A complete file is not written again, so its formatting stays as it was.
    if (added == 0) continue;
    std::ostringstream xml;
    doc.save(xml, "  ", pugi::format_default, pugi::encoding_utf8);
    files.write_text_file(file, xml.str());
    total += added;
  }
  return total;
}

}  // namespace orvo::app
