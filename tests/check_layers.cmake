# Fails when a layer includes a layer above it, or when the app's window folders include each other in a
# pair not listed below. Includes are caught in both spellings, "..." and <...>.
#   core       includes neither framework nor app (and no Qt: check_core_no_qt.cmake)
#   framework  includes no app
#   app        window folders that include each other (A includes B and B includes A) only in the
#              pairs listed; the list may only shrink: a pair that has gone must be taken off it too.
cmake_minimum_required(VERSION 3.16)

# The windows' hub and its spokes: the model window owns the plot, data and section windows and they
# call back into it; the shell and the preferences reach every window.
set(allowed_pairs
  "datawindow modelwindow"
  "datawindow plotwindow"
  "modelwindow plotwindow"
  "modelwindow preferences"
  "modelwindow sectionwindow"
  "modelwindow shell"
  "preferences shell"
)

set(include_regex "^[ \t]*#[ \t]*include[ \t]*[<\"]")
set(bad "")

# Lines of files under `dir` that include something under one of `layers`.
function(find_includes dir layers out)
  list(JOIN layers "|" alternatives)
  file(GLOB_RECURSE files ${dir}/*.h ${dir}/*.cpp)
  set(found "")
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "${include_regex}(${alternatives})/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${SRC_DIR} ${f})
      list(APPEND found "${rel}: ${line}")
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

find_includes(${SRC_DIR}/core "framework;app" upward)
list(APPEND bad ${upward})
find_includes(${SRC_DIR}/framework "app" upward)
list(APPEND bad ${upward})

# The app's folder graph: which window folder includes which.
include(${CMAKE_CURRENT_LIST_DIR}/folder_includes.cmake)
folder_includes(${SRC_DIR}/app app names)

set(pairs "")
foreach(a ${names})
  foreach(b ${names})
    if(a STRLESS b AND b IN_LIST includes_${a} AND a IN_LIST includes_${b})
      list(APPEND pairs "${a} ${b}")
    endif()
  endforeach()
endforeach()
foreach(pair ${pairs})
  if(NOT pair IN_LIST allowed_pairs)
    list(APPEND bad "app folders that include each other, a new pair: ${pair}")
  endif()
endforeach()
foreach(pair ${allowed_pairs})
  if(NOT pair IN_LIST pairs)
    list(APPEND bad "app folders no longer include each other: take '${pair}' off the list in ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes against the layering:\n  ${text}")
endif()
list(LENGTH pairs count)
message(STATUS "core and framework include nothing above them; the app's folders include each other in ${count} known pairs")
