// Language files of an instance made by an older version: the texts this
// version looks up and the file lacks are added, so a new message never
// shows as "none". Texts the file has, changed by the site or not, stay.
#pragma once

#include <filesystem>

namespace orvo::app {

// For each built-in language whose file is in `language_folder`: adds the
// missing texts, in the built-in wording, and writes the file again (only
// when something was missing). The number of texts added; a file that is
// not well-formed XML is left alone and counted as none. Throws when a file
// cannot be written.
int complete_language_files(const std::filesystem::path& language_folder);

}  // namespace orvo::app
