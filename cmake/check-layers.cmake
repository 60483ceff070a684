# Knowledge flows down one way: views -> state -> services -> models, utils, platform. This reads
# every quoted include of the sources under ROOT and names each one that runs against the flow.
#   cmake -DROOT=<src folder> -P check-layers.cmake                 fails on any crossing
#   cmake -DROOT=<tree> -DEXPECT=<file> -P check-layers.cmake       passes when the crossings found
#                                                                   are exactly the file's lines
# An include is read as a path from ROOT; one that names no folder or file of ROOT's layers (a
# generated header, a system one) is not looked at.

cmake_minimum_required(VERSION 3.25)

# The layer of a path relative to ROOT, or "" for a path outside every layer.
function(layer_of path out)
  if(path MATCHES "^(app_root|custom_router)\\.(h|cpp)$" OR path STREQUAL "main.cpp")
    set(layer root)
  elseif(path STREQUAL "routes.h")
    set(layer routes)
  elseif(path MATCHES "^(constants\\.(h|cpp)|build_config\\.h)$")
    set(layer base)
  elseif(path MATCHES "^platform/ui/")
    set(layer ui)
  elseif(path MATCHES "^(models|utils|platform|services|state|views)/")
    string(REGEX REPLACE "/.*" "" layer "${path}")
  else()
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# What each layer may include besides itself. models, utils and platform are one foundation:
# they may use each other, and nothing above them.
set(may_base "")
set(may_models base utils platform)
set(may_utils base models platform)
set(may_platform base models utils)
set(may_ui base models utils platform)
set(may_services base models utils platform)
set(may_state base models utils platform services routes)
set(may_views base models utils platform ui services state routes)
set(may_routes base)

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
list(SORT sources)
set(crossings "")
foreach(source IN LISTS sources)
  layer_of("${source}" from)
  if(from STREQUAL "" OR from STREQUAL "root")
    continue()
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    layer_of("${included}" to)
    if(to STREQUAL "" OR to STREQUAL from OR to IN_LIST may_${from})
      continue()
    endif()
    list(APPEND crossings "${source} includes ${included} (${from} -> ${to})")
  endforeach()
endforeach()

list(SORT crossings)
if(DEFINED EXPECT)
  file(STRINGS "${EXPECT}" expected)
  list(SORT expected)
  if(NOT crossings STREQUAL expected)
    string(REPLACE ";" "\n  " found "${crossings}")
    string(REPLACE ";" "\n  " wanted "${expected}")
    message(FATAL_ERROR "The check found:\n  ${found}\nwhere the tree holds:\n  ${wanted}")
  endif()
  list(LENGTH crossings count)
  message(STATUS "The check found the tree's ${count} crossings.")
elseif(crossings)
  string(REPLACE ";" "\n  " found "${crossings}")
  message(FATAL_ERROR "Includes against the flow views -> state -> services -> models, utils, platform:\n  ${found}")
else()
  message(STATUS "Every include under ${ROOT} follows the layers.")
endif()
