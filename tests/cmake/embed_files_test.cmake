# cmake/embed_files.cmake with texts that hold the raw-string delimiters it
# would take first, quotes, backslashes, semicolons and CMake's own syntax:
# each file's raw string must end where its text ends, and hold it whole.
#   cmake -DSOURCE_DIR=... -DWORK=... -P tests/cmake/embed_files_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(texts
    "plain text"
    "ends a raw string early: )orvo0\" and )orvo1\" and )orvo2\""
    "a; list; of; parts, \\\\ backslashes \\n, \${not_a_variable} @ONLY@ [[brackets]] \"quotes\""
    "R\"orvo0(opens one too")
set(files "")
set(n 0)
foreach(text IN LISTS texts)
  file(WRITE "${WORK}/file${n}.js" "${text}\n")
  list(APPEND files "${WORK}/file${n}.js")
  math(EXPR n "${n} + 1")
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DFILES=${files}" "-DOUT=${WORK}/out.cpp" -DFLOOR=test
          -P "${SOURCE_DIR}/cmake/embed_files.cmake"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "embed_files.cmake failed: ${failed}")
endif()
file(READ "${WORK}/out.cpp" out)
foreach(file IN LISTS files)
  file(READ "${file}" text)
  get_filename_component(name "${file}" NAME)
  string(REGEX MATCH "\\{\"${name}\", R\"(orvo[0-9]+)\\(" opening "${out}")
  if(NOT opening)
    message(FATAL_ERROR "${name} is not embedded as a raw string")
  endif()
  set(delimiter "${CMAKE_MATCH_1}")
  string(FIND "${out}" "${opening}" begin)
  string(LENGTH "${opening}" skip)
  math(EXPR begin "${begin} + ${skip}")
  string(SUBSTRING "${out}" ${begin} -1 rest)
  string(FIND "${rest}" ")${delimiter}\"" end)
  string(SUBSTRING "${rest}" 0 ${end} embedded)
  if(NOT embedded STREQUAL text)
    message(FATAL_ERROR "${name} embedded as [${embedded}], not [${text}]")
  endif()
endforeach()
# Two files of one name would make one of them unreachable.
file(MAKE_DIRECTORY "${WORK}/other")
file(WRITE "${WORK}/other/file0.js" "again\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DFILES=${WORK}/file0.js;${WORK}/other/file0.js"
          "-DOUT=${WORK}/twice.cpp" -P "${SOURCE_DIR}/cmake/embed_files.cmake"
  RESULT_VARIABLE refused ERROR_QUIET)
if(NOT refused)
  message(FATAL_ERROR "two files named file0.js were embedded")
endif()
message(STATUS "embed_files: 4 texts whole, a doubled name refused")
