# With Ninja, CMake's moc step does not notice a header that arrives through a glob, so a new
# Q_OBJECT class links without its moc code. When the globbed list changes, drop the step's
# timestamp so that moc runs again.
function(quorvel_refresh_autogen target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_sources.txt)
  string(JOIN "\n" now ${sources})
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT now STREQUAL before)
    file(WRITE ${list_file} "${now}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
