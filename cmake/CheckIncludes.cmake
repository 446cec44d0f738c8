# Fails when one of SOURCES includes a project header from a folder that VISIBLE does not match.
foreach(source IN LISTS SOURCES)
  file(STRINGS ${source} includes REGEX "^#include \"")
  foreach(include IN LISTS includes)
    if(NOT include MATCHES "^#include \"${VISIBLE}/[^/]+\"")
      message(SEND_ERROR "${source}: ${include} is not visible from this folder. "
                         "The order of the folders is in src/CMakeLists.txt.")
    endif()
  endforeach()
endforeach()
