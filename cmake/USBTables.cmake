# Converts the installed usb.ids list into the bundle's USB name tables at build time, so that no
# copy of the list is kept in the sources. Appends what it lays out to `bundled`.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(usb_ids_folders /usr/share/misc /usr/share/hwdata /usr/local/share/misc)
if(CMAKE_HOST_APPLE)
  find_program(VELMORA_BREW brew)
  if(VELMORA_BREW)
    execute_process(COMMAND ${VELMORA_BREW} --prefix usb.ids
                    OUTPUT_VARIABLE usb_ids_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    list(PREPEND usb_ids_folders ${usb_ids_prefix}/share/misc ${usb_ids_prefix}/share)
  endif()
endif()
find_file(VELMORA_USB_IDS usb.ids PATHS ${usb_ids_folders} NO_DEFAULT_PATH)
if(NOT VELMORA_USB_IDS)
  message(FATAL_ERROR "The usb.ids list is missing: scripts/install-packages installs it.")
endif()

set(usb_tables ${VELMORA_RESOURCES}/USBVendors.tsv ${VELMORA_RESOURCES}/USBProducts.tsv.xz)
set(usb_tables_script ${PROJECT_SOURCE_DIR}/scripts/make-usb-tables)
add_custom_command(OUTPUT ${usb_tables}
  COMMAND Python3::Interpreter ${usb_tables_script} ${VELMORA_USB_IDS} ${VELMORA_RESOURCES}
  DEPENDS ${usb_tables_script} ${VELMORA_USB_IDS}
  COMMENT "Converting ${VELMORA_USB_IDS} into the USB name tables"
  VERBATIM)
list(APPEND bundled ${usb_tables})

# Debian's package carries the list's licence in its copyright file; Homebrew's carries none.
find_file(VELMORA_USB_IDS_LICENSE copyright PATHS /usr/share/doc/usb.ids NO_DEFAULT_PATH)
if(VELMORA_USB_IDS_LICENSE)
  set(usb_ids_notice ${VELMORA_RESOURCES}/Licenses/USB-ID-Repository.txt)
  add_custom_command(OUTPUT ${usb_ids_notice}
    COMMAND ${CMAKE_COMMAND} -E copy ${VELMORA_USB_IDS_LICENSE} ${usb_ids_notice}
    DEPENDS ${VELMORA_USB_IDS_LICENSE}
    VERBATIM)
  list(APPEND bundled ${usb_ids_notice})
endif()
