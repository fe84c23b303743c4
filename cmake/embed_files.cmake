# Writes OUT, a C++ source that defines orvo::<FLOOR>::embedded_files(): the
# name and text of every file in FILES (a ";"-separated list), so the console
# and the public scripts ship their templates inside the program instead of as
# files a reader could fetch. FLOOR is the folder of src/ whose templates
# they are ("console" when not given), HEADER the header it implements
# (FLOOR/embedded_files.h when not given). Any text goes, a bundled script of
# a few hundred KB too: each file is one raw string with a delimiter its text
# does not hold. File names must differ.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED FLOOR)
  set(FLOOR "console")
endif()
if(NOT DEFINED HEADER)
  set(HEADER "${FLOOR}/embedded_files.h")
endif()
set(body "")
set(names "")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "two embedded files are named ${name}; the second is ${file}")
  endif()
  list(APPEND names "${name}")
  file(READ "${file}" content)
  # A raw string ends at the first ")delimiter\"": each file gets a delimiter
  # that its text does not hold (at most 16 characters, as C++ allows).
  set(delimiter "")
  foreach(n RANGE 0 999)
    string(FIND "${content}" ")orvo${n}\"" clash)
    if(clash EQUAL -1)
      set(delimiter "orvo${n}")
      break()
    endif()
  endforeach()
  if(delimiter STREQUAL "")
    message(FATAL_ERROR "${file} holds every raw-string delimiter )orvo0\" to )orvo999\"")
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
