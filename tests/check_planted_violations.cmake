# Plants one violation at a time in a copy of the source tree and runs the check that must catch it:
# the check has to fail and name what was planted. The real tree is never touched.
#   cmake -DSOURCE_DIR=<source tree> -DSCRATCH=<folder for the copies> -P check_planted_violations.cmake
cmake_minimum_required(VERSION 3.16)

# Each case: its name, the check script, and what the check's message must hold.
set(cases
  "one_way_include|check_layers.cmake|new include between the app's folders: plotcanvas -> datawindow"
  "relative_include_in_core|check_layers.cmake|core/model/planted.h includes app/shell/app.h"
  "relative_include_between_windows|check_layers.cmake|new include between the app's folders: plotcanvas -> datawindow"
  "folder_with_digit_and_underscore|check_layers.cmake|new include between the app's folders: plotcanvas -> plot_2d"
  "core_loop_through_folder_with_digit|check_core_no_loops.cmake|geo_2d"
  "unlisted_file_in_new_folder|check_sources_listed.cmake|src/extras/planted.cpp"
  "entry_in_line_comment|check_sources_listed.cmake|src/app/shell/planted.cpp"
  "entry_in_bracket_comment|check_sources_listed.cmake|src/app/shell/planted.cpp"
)

# plant(<case> <tree>): writes the case's violation into the copy <tree>.
function(plant case tree)
  set(app ${tree}/src/app)
  if(case STREQUAL "one_way_include")
    file(WRITE ${app}/plotcanvas/planted.cpp "#include \"app/datawindow/datawindow.h\"\n")
  elseif(case STREQUAL "relative_include_in_core")
    file(WRITE ${tree}/src/core/model/planted.h "#pragma once\n#include \"../../app/shell/app.h\"\n")
  elseif(case STREQUAL "relative_include_between_windows")
    file(WRITE ${app}/plotcanvas/planted.cpp "#include \"../datawindow/datawindow.h\"\n")
  elseif(case STREQUAL "folder_with_digit_and_underscore")
    file(WRITE ${app}/plot_2d/axes.h "#pragma once\n")
    file(WRITE ${app}/plotcanvas/planted.cpp "#include <app/plot_2d/axes.h>\n")
  elseif(case STREQUAL "core_loop_through_folder_with_digit")
    file(WRITE ${tree}/src/core/geo_2d/grid.h "#pragma once\n#include \"core/model/planted.h\"\n")
    file(WRITE ${tree}/src/core/model/planted.h "#pragma once\n#include \"core/geo_2d/grid.h\"\n")
  elseif(case STREQUAL "unlisted_file_in_new_folder")
    file(WRITE ${tree}/src/extras/planted.cpp "int planted = 0;\n")
  elseif(case STREQUAL "entry_in_line_comment")
    file(WRITE ${app}/shell/planted.cpp "int planted = 0;\n")
    file(APPEND ${app}/CMakeLists.txt "# shell/planted.cpp\n")
  elseif(case STREQUAL "entry_in_bracket_comment")
    file(WRITE ${app}/shell/planted.cpp "int planted = 0;\n")
    file(APPEND ${app}/CMakeLists.txt "#[==[ taken out for now:\n  shell/planted.cpp\n]==]\n")
  else()
    message(FATAL_ERROR "no such case: ${case}")
  endif()
endfunction()

set(missed "")
foreach(entry ${cases})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 case)
  list(GET fields 1 script)
  list(GET fields 2 expected)

  # A copy of what the checks read: the top list and the sources and lists of the four trees.
  set(tree ${SCRATCH}/${case})
  file(REMOVE_RECURSE ${tree})
  file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${tree})
  foreach(dir src tests bench fuzz)
    file(COPY ${SOURCE_DIR}/${dir} DESTINATION ${tree}
         FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h" PATTERN "CMakeLists.txt")
  endforeach()
  plant(${case} ${tree})

  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DSRC_DIR=${tree}/src -DCORE_DIR=${tree}/src/core
            -P ${CMAKE_CURRENT_LIST_DIR}/${script}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}${err}" "${expected}" at)
  if(result EQUAL 0)
    list(APPEND missed "${case}: ${script} passed")
  elseif(at EQUAL -1)
    list(APPEND missed "${case}: ${script} failed without naming '${expected}':\n${err}")
  else()
    file(REMOVE_RECURSE ${tree})
  endif()
endforeach()

if(missed)
  list(JOIN missed "\n  " text)
  message(FATAL_ERROR "planted violations the checks let through:\n  ${text}")
endif()
list(LENGTH cases count)
message(STATUS "the checks caught all ${count} planted violations")
