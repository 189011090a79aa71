# Fails when a layer includes a layer above it, or when a window folder of the app includes another
# one that it did not include before. Includes are read as the compiler reads them, in every spelling
# ("...", <...>, relative paths) and folders of any name (folder_includes.cmake).
#   core       includes neither framework nor app (and no Qt: check_core_no_qt.cmake)
#   framework  includes no app
#   app        a window folder includes another only along the edges listed below; the list may only
#              shrink: an edge that has gone must be taken off it too.
cmake_minimum_required(VERSION 3.16)

# "A -> B": files of the app's folder A include headers of its folder B. The windows' hub and its
# spokes: the model window owns the plot, data and section windows and they call back into it; the
# preferences reach every window; every window uses the shell; the canvas draws for the plot and
# section windows.
set(allowed_edges
  "datawindow -> modelwindow"
  "datawindow -> plotwindow"
  "datawindow -> sectionwindow"
  "datawindow -> shell"
  "modelwindow -> datawindow"
  "modelwindow -> plotcanvas"
  "modelwindow -> plotwindow"
  "modelwindow -> preferences"
  "modelwindow -> sectionwindow"
  "modelwindow -> shell"
  "plotcanvas -> shell"
  "plotwindow -> datawindow"
  "plotwindow -> modelwindow"
  "plotwindow -> plotcanvas"
  "plotwindow -> shell"
  "preferences -> datawindow"
  "preferences -> modelwindow"
  "preferences -> plotwindow"
  "preferences -> sectionwindow"
  "preferences -> shell"
  "sectionwindow -> modelwindow"
  "sectionwindow -> plotcanvas"
  "sectionwindow -> shell"
  "shell -> modelwindow"
  "shell -> preferences"
)

include(${CMAKE_CURRENT_LIST_DIR}/folder_includes.cmake)
get_filename_component(SRC_DIR ${SRC_DIR} ABSOLUTE)
set(bad "")

# Files under the layer `layer` that include a file of one of the layers `above`.
function(find_upward layer above out)
  file(GLOB_RECURSE files ${SRC_DIR}/${layer}/*.h ${SRC_DIR}/${layer}/*.cpp)
  set(found "")
  foreach(f ${files})
    included_files(${f} ${SRC_DIR} targets)
    foreach(target ${targets})
      folder_of(${SRC_DIR} ${target} target_layer)
      if(target_layer IN_LIST above)
        file(RELATIVE_PATH from ${SRC_DIR} ${f})
        file(RELATIVE_PATH to ${SRC_DIR} ${target})
        list(APPEND found "${from} includes ${to}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

find_upward(core "framework;app" upward)
list(APPEND bad ${upward})
find_upward(framework "app" upward)
list(APPEND bad ${upward})

# The app's folder graph: which window folder includes which.
folder_includes(${SRC_DIR}/app names)
set(edges "")
foreach(a ${names})
  foreach(b ${includes_${a}})
    list(APPEND edges "${a} -> ${b}")
  endforeach()
endforeach()
foreach(edge ${edges})
  if(NOT edge IN_LIST allowed_edges)
    list(APPEND bad "a new include between the app's folders: ${edge}")
  endif()
endforeach()
foreach(edge ${allowed_edges})
  if(NOT edge IN_LIST edges)
    list(APPEND bad "the app's folders no longer include along '${edge}': take it off the list in ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes against the layering:\n  ${text}")
endif()
list(LENGTH edges count)
message(STATUS "core and framework include nothing above them; the app's folders include each other along ${count} known edges")
