# fmt for the MinGW cross-build: Debian's headers (libfmt-dev) in header-only mode.
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
if(NOT TARGET fmt::fmt)
  lumora_host_header_dir(include_dir fmt)
  add_library(fmt::fmt INTERFACE IMPORTED)
  set_target_properties(fmt::fmt PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1
    INTERFACE_INCLUDE_DIRECTORIES ${include_dir})
endif()
