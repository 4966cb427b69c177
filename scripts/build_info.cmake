# Writes OUT, a header with the version, the commit and the date of the build,
# only when its text changes (so that only what includes it is built again).
# Inputs: SOURCE_DIR, OUT, VERSION.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND NOT changes STREQUAL "")
    string(APPEND commit "-modified")
  endif()
endif()
string(TIMESTAMP date "%Y-%m-%d" UTC)
set(text "#pragma once\n#define R730_BUILD_VERSION \"${VERSION}\"\n#define R730_BUILD_COMMIT \"${commit}\"\n#define R730_BUILD_DATE \"${date}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
