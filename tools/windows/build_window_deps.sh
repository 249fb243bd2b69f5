#!/usr/bin/env bash
# Builds what lumora.exe needs and Debian ships for Linux only: Dear ImGui 1.86, GLFW 3.3.8 and
# pugixml (the TM-27 reader), from Debian's own source packages, and stb's PNG writer,
# cross-compiled with MinGW-w64 into a prefix; for lumora-batch.exe also zlib with its minizip
# (Debian's zlib source package) and libxlsxwriter (PREFIX/lib/libz.a, libminizip.a,
# libxlsxwriter.a, PREFIX/lib/pkgconfig/{minizip,xlsxwriter}.pc):
#   PREFIX/lib/libimgui.a, libglfw3.a, PREFIX/include/imgui (with backends), PREFIX/include/GLFW,
#   PREFIX/lib/pkgconfig/{imgui,glfw3,stb}.pc, PREFIX/lib/cmake/pugixml, and
#   PREFIX/src/imgui/backends (the backend sources).
# The source packages come through a private apt list in PREFIX/apt: the system's lists are left
# alone. Does nothing when the prefix is complete already.
# Usage: tools/windows/build_window_deps.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$prefix/.complete" ] && [ -f "$prefix/.complete-batch" ] && exit 0
mkdir -p "$prefix"/{apt/lists/partial,src,lib/pkgconfig,include}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
command -v dpkg-source >/dev/null || $sudo apt-get install -y -qq --no-install-recommends dpkg-dev

# deb-src for the same suites and mirror as the system's own binary list.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
echo "deb-src ${mirror:-http://deb.debian.org/debian} bookworm main" >"$prefix/apt/sources.list"
apt_private=(-o "Dir::Etc::SourceList=$prefix/apt/sources.list" -o "Dir::Etc::SourceParts=-"
             -o "Dir::State::Lists=$prefix/apt/lists" -o "Dir::Cache=$prefix/apt/cache"
             -o "Debug::NoLocking=1")
mkdir -p "$prefix/apt/cache/archives/partial"
apt-get "${apt_private[@]}" update -qq
rm -rf "$prefix/src" && mkdir -p "$prefix/src"
(cd "$prefix/src" && apt-get "${apt_private[@]}" source -qq --download-only imgui=1.86+ds-1 glfw3 pugixml zlib libxlsxwriter &&
  for dsc in *.dsc; do dpkg-source --no-check -x --skip-patches "$dsc" >/dev/null; done)
imgui_src=$(ls -d "$prefix"/src/imgui-1.86*/ | head -n1)
glfw_src=$(ls -d "$prefix"/src/glfw3-3.3*/ | head -n1)
pugixml_src=$(ls -d "$prefix"/src/pugixml-*/ | head -n1)
zlib_src=$(ls -d "$prefix"/src/zlib-*/ | head -n1)
xlsxwriter_src=$(ls -d "$prefix"/src/libxlsxwriter-*/ | head -n1)

toolchain=$root/cmake/toolchains/mingw-w64.cmake
cmake -S "$glfw_src" -B "$prefix/build/glfw" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF >/dev/null
cmake --build "$prefix/build/glfw" -j "$(nproc)" >/dev/null
cmake --install "$prefix/build/glfw" >/dev/null

cmake -S "$pugixml_src" -B "$prefix/build/pugixml" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DPUGIXML_BUILD_TESTS=OFF >/dev/null
cmake --build "$prefix/build/pugixml" -j "$(nproc)" >/dev/null
cmake --install "$prefix/build/pugixml" >/dev/null

mkdir -p "$prefix/build/imgui" "$prefix/include/imgui/backends"
for source in imgui imgui_draw imgui_tables imgui_widgets imgui_demo; do
  x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -DIMGUI_ENABLE_WIN32_DEFAULT_IME_FUNCTIONS \
    -c "$imgui_src/$source.cpp" -o "$prefix/build/imgui/$source.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libimgui.a" "$prefix"/build/imgui/*.o
cp "$imgui_src"/{imconfig.h,imgui.h,imgui_internal.h,imstb_rectpack.h,imstb_textedit.h,imstb_truetype.h} \
  "$prefix/include/imgui/"
cp "$imgui_src"/backends/imgui_impl_glfw.h "$imgui_src"/backends/imgui_impl_opengl3*.h \
  "$prefix/include/imgui/backends/"
mkdir -p "$prefix/src/imgui"
rm -rf "$prefix/src/imgui/backends"
cp -r "$imgui_src/backends" "$prefix/src/imgui/backends"
cat >"$prefix/lib/pkgconfig/imgui.pc" <<PC
prefix=$prefix
Name: imgui
Description: Dear ImGui 1.86 (Debian source package, MinGW-w64 build)
Version: 1.86
Cflags: -I\${prefix}/include/imgui
Libs: -L\${prefix}/lib -limgui -limm32
PC
# stb's PNG writer: Debian's header (libstb-dev) with its implementation compiled for Windows.
mkdir -p "$prefix/include/stb"
cp /usr/include/stb/stb_image_write.h "$prefix/include/stb/"
printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb/stb_image_write.h"\n' \
  >"$prefix/build/stb_image_write.c"
x86_64-w64-mingw32-gcc-posix -O2 -I"$prefix/include" -c "$prefix/build/stb_image_write.c" \
  -o "$prefix/build/stb_image_write.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libstb.a" "$prefix/build/stb_image_write.o"
cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: stb_image_write (Debian's header, MinGW-w64 build)
Version: 0.0
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lstb
PC

# zlib (its own MinGW makefile) and minizip from zlib's contrib/ (the unzip and zip halves, no
# Windows-only I/O: lumora-batch reads archives from memory).
make -C "$zlib_src" -f win32/Makefile.gcc PREFIX=x86_64-w64-mingw32- CC=x86_64-w64-mingw32-gcc-posix \
  libz.a >/dev/null
cp "$zlib_src"/{zlib.h,zconf.h} "$prefix/include/"
cp "$zlib_src/libz.a" "$prefix/lib/"
mkdir -p "$prefix/build/minizip" "$prefix/include/minizip"
for source in ioapi unzip zip; do
  x86_64-w64-mingw32-gcc-posix -O2 -I"$prefix/include" -c "$zlib_src/contrib/minizip/$source.c" \
    -o "$prefix/build/minizip/$source.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" "$prefix"/build/minizip/*.o
cp "$zlib_src"/contrib/minizip/{ioapi.h,unzip.h,zip.h,crypt.h} "$prefix/include/minizip/"
cat >"$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
Name: minizip
Description: minizip from zlib's contrib (Debian source package, MinGW-w64 build)
Version: 1.1
Cflags: -I\${prefix}/include/minizip -I\${prefix}/include
Libs: -L\${prefix}/lib -lminizip -lz
PC
# libxlsxwriter on that minizip, so that no second copy of the zip code is linked in.
cmake -S "$xlsxwriter_src" -B "$prefix/build/xlsxwriter" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=ON \
  -DZLIB_ROOT="$prefix" -DMINIZIP_INCLUDE_DIRS="$prefix/include/minizip" \
  -DMINIZIP_LIBRARIES="$prefix/lib/libminizip.a" >/dev/null
cmake --build "$prefix/build/xlsxwriter" -j "$(nproc)" >/dev/null
cmake --install "$prefix/build/xlsxwriter" >/dev/null
cat >"$prefix/lib/pkgconfig/xlsxwriter.pc" <<PC
prefix=$prefix
Name: libxlsxwriter
Description: libxlsxwriter (Debian source package, MinGW-w64 build)
Version: 1.1
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lxlsxwriter -lminizip -lz
PC
touch "$prefix/.complete" "$prefix/.complete-batch"
echo "Dear ImGui 1.86, GLFW 3.3.8, pugixml, stb_image_write, zlib, minizip and libxlsxwriter for Windows in $prefix"
