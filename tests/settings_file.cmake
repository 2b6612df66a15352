# Keeps the compiler's settings file (DORVEX.INI beside the built compiler) as it was before
# the tests, which write it: MODE=keep before them notes it (a copy at SAVED, or none), and
# MODE=restore after them puts that back, or removes the file when there was none.
if(MODE STREQUAL "keep")
  file(REMOVE "${SAVED}" "${SAVED}.none")
  if(EXISTS "${SETTINGS}")
    file(COPY_FILE "${SETTINGS}" "${SAVED}")
  else()
    file(TOUCH "${SAVED}.none")
  endif()
elseif(MODE STREQUAL "restore")
  if(EXISTS "${SAVED}")
    file(RENAME "${SAVED}" "${SETTINGS}")
  elseif(EXISTS "${SAVED}.none")
    file(REMOVE "${SETTINGS}" "${SAVED}.none")
  endif()
else()
  message(FATAL_ERROR "MODE must be keep or restore")
endif()
