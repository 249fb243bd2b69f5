# Cross-compiles Lumora for 64-bit Windows with Debian's MinGW-w64 toolchain, package
# g++-mingw-w64-x86-64-posix (GCC 12 with the posix thread model, which std::thread needs):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake \
#         -DLUMORA_BUILD_GUI=OFF -DLUMORA_BUILD_TESTS=OFF
#
# Debian ships Dear ImGui and GLFW for Linux only and GoogleTest not at all for MinGW: without
# more, this build gives the JSON mode of lumora.exe. tools/ci/30-windows.sh builds the window too,
# from Debian's source packages (tools/windows/build_window_deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMORA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot only, never from the Linux host, and from the
# prefix of the window's libraries when LUMORA_WINDOWS_DEPS names one
# (tools/windows/build_window_deps.sh; pkg-config must then look there: PKG_CONFIG_LIBDIR).
set(CMAKE_FIND_ROOT_PATH /usr/${LUMORA_MINGW_TRIPLE})
if(DEFINED ENV{LUMORA_WINDOWS_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{LUMORA_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained lumora.exe: libstdc++, libgcc and winpthreads linked in, no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# nlohmann-json and fmt are used header-only from Debian's Linux packages (fmt with
# FMT_HEADER_ONLY, as its Linux library cannot be linked); see the package files there.
set(fmt_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-w64 CACHE PATH "fmt, header-only for MinGW")
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-w64 CACHE PATH "nlohmann-json for MinGW")
