# nlohmann-json for the MinGW cross-build: Debian's headers (nlohmann-json3-dev).
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)
if(NOT TARGET nlohmann_json::nlohmann_json)
  lumora_host_header_dir(include_dir nlohmann)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${include_dir})
endif()
