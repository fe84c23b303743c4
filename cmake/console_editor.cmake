# Brings the console's rich text editor (Quill, pinned in
# src/console/editor/package-lock.json) into DIR: `npm ci` into DIR when the
# lock changed since the last run (a stamp in DIR/node_modules), then the
# package's ready build copied to DIR/quill.js and DIR/quill.snow.css with its
# licence at the top and without the source map line (the map is not served).
# NPM is the npm to run, SOURCE the folder of package.json.
foreach(name NPM SOURCE DIR)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "console_editor.cmake: ${name} is not given")
  endif()
endforeach()

file(READ "${SOURCE}/package.json" manifest)
file(READ "${SOURCE}/package-lock.json" lock)
string(SHA256 stamp "${manifest}${lock}")
set(stamp_file "${DIR}/node_modules/.orvo-stamp")
set(kept "")
if(EXISTS "${stamp_file}")
  file(READ "${stamp_file}" kept)
endif()
if(NOT kept STREQUAL stamp)
  file(MAKE_DIRECTORY "${DIR}")
  file(COPY_FILE "${SOURCE}/package.json" "${DIR}/package.json")
  file(COPY_FILE "${SOURCE}/package-lock.json" "${DIR}/package-lock.json")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY "${DIR}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci of the console's editor in ${DIR} failed (${failed}); "
                        "the npm registry must be reachable for the first build")
  endif()
  file(WRITE "${stamp_file}" "${stamp}")
endif()

set(dist "${DIR}/node_modules/quill/dist")
file(READ "${DIR}/node_modules/quill/LICENSE" licence)
foreach(file quill.js quill.snow.css)
  if(NOT EXISTS "${dist}/${file}")
    message(FATAL_ERROR "the editor package lacks ${dist}/${file}")
  endif()
  file(READ "${dist}/${file}" content)
  string(REGEX REPLACE "\n?/[/*]# sourceMappingURL=[^\n]*\n?$" "\n" content "${content}")
  file(WRITE "${DIR}/${file}" "/*\n${licence}*/\n${content}")
endforeach()
