# Writes OUT, a C++ source that defines orvo::<FLOOR>::embedded_files(): the
# name and text of every file in FILES (a ";"-separated list), so the console
# and the public scripts ship their templates inside the program instead of as
# files a reader could fetch. FLOOR is the folder of src/ whose templates
# they are ("console" when not given), HEADER the header it implements
# (FLOOR/embedded_files.h when not given).
if(NOT DEFINED FLOOR)
  set(FLOOR "console")
endif()
if(NOT DEFINED HEADER)
  set(HEADER "${FLOOR}/embedded_files.h")
endif()
set(delimiter "orvo_embedded")
set(body "")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" content)
  string(FIND "${content}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the raw-string delimiter )${delimiter}\"")
  endif()
  string(APPEND body "      {\"${name}\", R\"${delimiter}(${content})${delimiter}\"},\n")
endforeach()
file(WRITE "${OUT}.tmp"
"// Generated from src/${FLOOR}/templates by cmake/embed_files.cmake; do not edit.
#include \"${HEADER}\"

namespace orvo::${FLOOR} {

const std::map<std::string_view, std::string_view>& embedded_files() {
  static const std::map<std::string_view, std::string_view> files = {
${body}  };
  return files;
}

}  // namespace orvo::${FLOOR}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
