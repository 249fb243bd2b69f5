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
if(LUMORA_SANITIZE_THREAD)
  target_compile_options(lumora_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(lumora_warnings INTERFACE -fsanitize=thread)
endif()
if(LUMORA_FUZZ)
  # Everything carries libFuzzer's coverage hooks; the fuzz targets link its main themselves.
  target_compile_options(lumora_warnings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(lumora_warnings INTERFACE -fsanitize=address,undefined)
  # libstdc++ 12 offers <expected> only when __cpp_concepts reports 202002L. Clang 16 implements
  # what it relies on (conditionally trivial special members) but reports 201907L until clang 19;
  # clang 14 and 15 cannot copy a std::expected of a std::string at all.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
      message(FATAL_ERROR "LUMORA_FUZZ needs clang 16 or later (Debian: clang-16)")
    elseif(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
      target_compile_options(lumora_warnings INTERFACE
        -D__cpp_concepts=202002L -Wno-macro-redefined)
    endif()
  endif()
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
