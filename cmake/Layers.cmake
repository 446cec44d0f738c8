# velmora_layer(<name> <folder> [ABOVE <layer>] [LINKS <library>...] [FLAT])
#
# Makes the sources of src/<folder> the library velmora_<name>. It may include its own headers,
# those of the layer it stands ABOVE and whatever that one may include; anything else fails the
# build. FLAT leaves out the subfolders, for a folder whose subfolders are layers of their own.
function(velmora_layer name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "FLAT" "ABOVE" "LINKS")
  set(target velmora_${name})
  set(root ${PROJECT_SOURCE_DIR}/src)

  if(arg_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    set(visible "${folder}")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    set(visible "${folder}(/[a-z]+)*")
  endif()

  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    AUTOGEN_BUILD_DIR ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc
    ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  # Moc runs again only when one of the files it read last time changes, so a header that is new
  # to the folder would go unnoticed. Reading the list of sources as a CMake file puts the list
  # among those files; it is rewritten only when the list changes.
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${name}-sources.cmake)
  string(REPLACE ";" "\n# " listed "${sources}")
  file(CONFIGURE OUTPUT ${listing} CONTENT "# ${listed}\n")
  include(${listing})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  if(arg_ABOVE)
    target_link_libraries(${target} PUBLIC velmora_${arg_ABOVE})
    get_target_property(below velmora_${arg_ABOVE} VELMORA_VISIBLE_FOLDERS)
    string(APPEND visible "|${below}")
  endif()
  set_target_properties(${target} PROPERTIES VELMORA_VISIBLE_FOLDERS "${visible}")

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  set(check ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DSOURCES=${sources}" "-DVISIBLE=(${visible})" -P ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${check}
    COMMENT "Checking the includes of ${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()
