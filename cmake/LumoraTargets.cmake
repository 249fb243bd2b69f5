# Shared compile settings.
#
# lumora_warnings: the warning flags of each compiler. Linked PRIVATE (and only in the build
# tree), so a project that uses the installed libraries never inherits them.
add_library(lumora_warnings INTERFACE)
if(MSVC)
  target_compile_options(lumora_warnings INTERFACE /W4 /permissive- /utf-8)
else()
  target_compile_options(lumora_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()

# Floating point follows the written order of operations exactly, so every report is the same to
# the last bit on every machine: no contraction into fused multiply-adds, never fast math.
if(MSVC)
  set(LUMORA_FLOATING_POINT_FLAGS /fp:precise /fp:contract-)
else()
  set(LUMORA_FLOATING_POINT_FLAGS -ffp-contract=off -fno-fast-math)
endif()

# Sanitizer and fuzzer builds instrument everything the project compiles.
if(LUMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(LUMORA_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(LUMORA_FUZZ)
  # Everything carries libFuzzer's coverage hooks; the fuzz targets link its main themselves.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # libstdc++ 12 offers <expected> only when __cpp_concepts reports 202002L. Clang 16 implements
  # what it relies on (conditionally trivial special members) but reports 201907L until clang 19;
  # clang 14 and 15 cannot copy a std::expected of a std::string at all.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
      message(FATAL_ERROR "LUMORA_FUZZ needs clang 16 or later (Debian: clang-16)")
    elseif(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
      add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined)
    endif()
  endif()
endif()

# lumora_target_settings(target): the project's warnings and floating-point rules for a target
# the project compiles.
function(lumora_target_settings target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:lumora_warnings>)
  target_compile_options(${target} PRIVATE ${LUMORA_FLOATING_POINT_FLAGS})
endfunction()

# lumora_compile_for_speed(target ...): optimised builds (Release, RelWithDebInfo) compile these at
# -O3, whose vectorised and unrolled loops take about a tenth off a run. The floating-point rules
# above still hold, so every result is the same to the bit.
function(lumora_compile_for_speed)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE
      $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release,RelWithDebInfo>>:-O3>)
  endforeach()
endfunction()

# lumora_add_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...]): a static library with public
# headers in include/, also known as lumora::name, installed and exported with the package.
function(lumora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(lumora::${name} ALIAS ${name})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_features(${name} PUBLIC cxx_std_23)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  lumora_target_settings(${name})
  set_property(GLOBAL APPEND PROPERTY LUMORA_LIBRARIES ${name})
  install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
endfunction()

# lumora_add_tests(name SOURCES ... DEPS ...): a GoogleTest executable registered with CTest.
function(lumora_add_tests name)
  if(NOT LUMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  lumora_target_settings(${name})
  # The test code itself is compiled for a short build rather than a fast run: unoptimised, with
  # line tables only (enough for a failure's backtrace). The libraries it calls keep their own
  # optimisation, so the tests still take little time; this takes about a third off compiling
  # them, which is most of a build.
  if(NOT MSVC)
    target_compile_options(${name} PRIVATE -O0 -g1)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
                       DISCOVERY_TIMEOUT 60)
endfunction()

# lumora_add_benchmark(name SOURCES ... DEPS ... [OWN_MAIN]): a Google Benchmark executable, built
# with LUMORA_BUILD_BENCHMARKS (tools/bench.sh runs them). OWN_MAIN for sources that define main.
function(lumora_add_benchmark name)
  if(NOT LUMORA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  endif()
  lumora_target_settings(${name})
endfunction()
