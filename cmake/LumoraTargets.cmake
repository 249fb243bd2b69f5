# Shared compile settings. Floating point follows the written order of operations exactly:
# no contraction into fused multiply-adds, never -ffast-math.
add_library(lumora_warnings INTERFACE)
target_compile_options(lumora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
if(LUMORA_SANITIZE)
  target_compile_options(lumora_warnings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(lumora_warnings INTERFACE -fsanitize=address,undefined)
endif()

# lumora_add_library(name SOURCES ... DEPS ...): a static library with public headers in include/.
function(lumora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC lumora_warnings ${ARG_DEPS})
endfunction()

# lumora_add_tests(name SOURCES ... DEPS ...): a GoogleTest executable registered with CTest.
function(lumora_add_tests name)
  if(NOT LUMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE lumora_warnings ${ARG_DEPS} GTest::gtest_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
                       DISCOVERY_TIMEOUT 60)
endfunction()
