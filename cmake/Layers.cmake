# One-way layers, checked by the build.
#
# Each application library and each part of the platform is a target whose
# target_link_libraries names the targets below it that it uses. At configure
# time the links must form no circle; at build time (target layer_check, part
# of every build) each file of a target may include only headers of the
# target itself and of the targets it links directly, and every target it
# links must be included somewhere.

# Where the headers of a target lie: a folder, or single files.
set(CORVID_LAYER_TARGETS "" CACHE INTERNAL "")
function(corvid_layer target)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;FILES;EXCLUDE" ${ARGN})
  set(files "")
  foreach(folder ${LAYER_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  foreach(file ${LAYER_FILES})
    list(APPEND files ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  foreach(file ${LAYER_EXCLUDE})
    list(REMOVE_ITEM files ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set_property(TARGET ${target} PROPERTY CORVID_LAYER_FILES ${files})
  set(CORVID_LAYER_TARGETS ${CORVID_LAYER_TARGETS} ${target} CACHE INTERNAL "")
endfunction()

# The targets of `target`'s own layer list that it links, directly.
function(corvid_layer_links target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(result "")
  foreach(link ${links})
    if(link IN_LIST CORVID_LAYER_TARGETS)
      list(APPEND result ${link})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(corvid_layer_reach target path)
  corvid_layer_links(${target} links)
  foreach(link ${links})
    if(link IN_LIST path)
      list(JOIN path " -> " circle)
      message(FATAL_ERROR "Layers: the links run in a circle: ${circle} -> ${link}")
    endif()
    corvid_layer_reach(${link} "${path};${link}")
  endforeach()
endfunction()

# Writes the table the build-time check reads and adds the check.
function(corvid_check_layers)
  set(table "")
  set(all_files "")
  foreach(target ${CORVID_LAYER_TARGETS})
    corvid_layer_reach(${target} ${target})
    corvid_layer_links(${target} links)
    get_target_property(files ${target} CORVID_LAYER_FILES)
    list(APPEND all_files ${files})
    string(APPEND table "set(LAYER_${target}_LINKS \"${links}\")\n")
    string(APPEND table "set(LAYER_${target}_FILES \"${files}\")\n")
  endforeach()
  string(APPEND table "set(LAYER_TARGETS \"${CORVID_LAYER_TARGETS}\")\n")
  string(APPEND table "set(LAYER_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\n")
  file(WRITE ${CMAKE_BINARY_DIR}/layers_table.cmake "${table}")
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers_checked.stamp
    COMMAND ${CMAKE_COMMAND} -DTABLE=${CMAKE_BINARY_DIR}/layers_table.cmake
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers_checked.stamp
    DEPENDS ${all_files} ${CMAKE_BINARY_DIR}/layers_table.cmake ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that every library includes only the layers it links"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${CMAKE_BINARY_DIR}/layers_checked.stamp)
  foreach(target ${CORVID_LAYER_TARGETS})
    add_dependencies(${target} layer_check)
  endforeach()
endfunction()
