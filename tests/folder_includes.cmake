# What the project's files include, read as the compiler reads it, whatever the spelling:
# "layer/folder/file.h", <layer/folder/file.h>, "../../layer/folder/file.h" and folders of any name.

# included_files(<file> <src dir> <out>) sets <out> to the files under <src dir> that <file> includes:
# a "..." name is looked up first beside the including file, then, like every <...> name, under
# <src dir>, the one include folder of the project. Names found in neither place (the standard
# library, Qt) are left out. The paths are absolute with "." and ".." folded away.
function(included_files file src_dir out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(here ${file} DIRECTORY)
  set(found "")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(name "${CMAKE_MATCH_2}")
    set(places "${src_dir}/${name}")
    if(CMAKE_MATCH_1 STREQUAL "\"")
      list(PREPEND places "${here}/${name}")
    endif()
    foreach(place ${places})
      if(EXISTS ${place} AND NOT IS_DIRECTORY ${place})
        get_filename_component(place ${place} ABSOLUTE)
        list(APPEND found ${place})
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# folder_of(<root> <path> <out>) sets <out> to the folder directly under <root> that holds <path>, or
# to "" when <path> lies outside <root> or directly in it.
function(folder_of root path out)
  file(RELATIVE_PATH rel ${root} ${path})
  set(name "")
  if(NOT rel MATCHES "^\\.\\./" AND rel MATCHES "^([^/]+)/")
    set(name "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Which folder of a layer includes which: folder_includes(<layer folder> <out names>) sets <out names>
# to the layer's folders and, for each folder N, includes_N to the other folders of the same layer
# that N's files include. The layer folders (core, framework, app) sit in the include folder.
function(folder_includes root out_names)
  get_filename_component(root ${root} ABSOLUTE)
  get_filename_component(src_dir ${root} DIRECTORY)
  file(GLOB folders LIST_DIRECTORIES true ${root}/*)
  set(names "")
  foreach(dir ${folders})
    if(IS_DIRECTORY ${dir})
      get_filename_component(name ${dir} NAME)
      list(APPEND names ${name})
      set(used_by_${name} "")
      file(GLOB_RECURSE files ${dir}/*.h ${dir}/*.cpp)
      foreach(f ${files})
        included_files(${f} ${src_dir} targets)
        foreach(target ${targets})
          folder_of(${root} ${target} used)
          if(used AND NOT used STREQUAL name)
            list(APPEND used_by_${name} ${used})
          endif()
        endforeach()
      endforeach()
      list(REMOVE_DUPLICATES used_by_${name})
      list(SORT used_by_${name})
      set(includes_${name} "${used_by_${name}}" PARENT_SCOPE)
    endif()
  endforeach()
  set(${out_names} "${names}" PARENT_SCOPE)
endfunction()
