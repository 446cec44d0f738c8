# Lays out Velmora.app. It is the same real bundle on every system, so that the program finds its
# identity and its resources in one way only.
set(VELMORA_BUNDLE ${PROJECT_BINARY_DIR}/Velmora.app)
set(VELMORA_RESOURCES ${VELMORA_BUNDLE}/Contents/Resources)

configure_file(${PROJECT_SOURCE_DIR}/resources/Info.plist.in
               ${VELMORA_BUNDLE}/Contents/Info.plist @ONLY)

file(GLOB copied CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/resources
     ${PROJECT_SOURCE_DIR}/resources/*.lproj/*.strings
     ${PROJECT_SOURCE_DIR}/resources/Licenses/*.txt)
foreach(resource IN LISTS copied)
  add_custom_command(OUTPUT ${VELMORA_RESOURCES}/${resource}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/${resource}
            ${VELMORA_RESOURCES}/${resource}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/${resource}
    VERBATIM)
  list(APPEND bundled ${VELMORA_RESOURCES}/${resource})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/USBTables.cmake)

# The application's icon: drawn by a script of ours, packed by the system's iconutil. Only a Mac
# shows it, and only a Mac has the tool.
if(APPLE)
  set(icon_set ${PROJECT_BINARY_DIR}/Velmora.iconset)
  set(icon ${VELMORA_RESOURCES}/Velmora.icns)
  set(icon_script ${PROJECT_SOURCE_DIR}/scripts/make-icon-set)
  add_custom_command(OUTPUT ${icon}
    COMMAND Python3::Interpreter ${icon_script} ${icon_set}
    COMMAND iconutil -c icns -o ${icon} ${icon_set}
    DEPENDS ${icon_script}
    COMMENT "Drawing the application icon"
    VERBATIM)
  list(APPEND bundled ${icon})
endif()

add_custom_target(velmora_resources ALL DEPENDS ${bundled})
