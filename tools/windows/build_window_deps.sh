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
# alone. Each of the two sets (the window's, lumora-batch's) is built once: a prefix that holds one
# already (PREFIX/.complete, PREFIX/.complete-batch) builds only the other.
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
# source DIR PACKAGE...: the source packages unpacked afresh into PREFIX/src/DIR.
source_packages() {
  local dir=$prefix/src/$1
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_private[@]}" source -qq --download-only "$@" &&
    for dsc in *.dsc; do dpkg-source --no-check -x --skip-patches "$dsc" >/dev/null; done)
}
toolchain=$root/cmake/toolchains/mingw-w64.cmake

# The window's libraries; a prefix that has them already (an earlier run) keeps them.
if [ ! -f "$prefix/.complete" ]; then
source_packages window imgui=1.86+ds-1 glfw3 pugixml
imgui_src=$(ls -d "$prefix"/src/window/imgui-1.86*/ | head -n1)
glfw_src=$(ls -d "$prefix"/src/window/glfw3-3.3*/ | head -n1)
pugixml_src=$(ls -d "$prefix"/src/window/pugixml-*/ | head -n1)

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

touch "$prefix/.complete"
fi

# lumora-batch's libraries: zlib with minizip from its contrib/ (Debian's zlib source package
# builds the minizip packages from there too) and libxlsxwriter.
if [ ! -f "$prefix/.complete-batch" ]; then
source_packages batch zlib libxlsxwriter
zlib_src=$(ls -d "$prefix"/src/batch/zlib-*/ | head -n1)
xlsxwriter_src=$(ls -d "$prefix"/src/batch/libxlsxwriter-*/ | head -n1)
# zlib, the static library only, compiled file by file (Debian's source leaves out win32/ and
# its makefile).
mkdir -p "$prefix/build/zlib"
for source in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
  x86_64-w64-mingw32-gcc-posix -O2 -c "$zlib_src/$source.c" -o "$prefix/build/zlib/$source.o"
done
rm -f "$prefix/lib/libz.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "$prefix"/build/zlib/*.o
cp "$zlib_src"/{zlib.h,zconf.h} "$prefix/include/"
# minizip: the unzip and zip halves over stdio (no iowin32: lumora-batch reads archives from
# memory, and libxlsxwriter opens its file through stdio under MinGW).
mkdir -p "$prefix/build/minizip" "$prefix/include/minizip"
for source in ioapi unzip zip; do
  x86_64-w64-mingw32-gcc-posix -O2 -I"$prefix/include" -c "$zlib_src/contrib/minizip/$source.c" \
    -o "$prefix/build/minizip/$source.o"
done
rm -f "$prefix/lib/libminizip.a"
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
# libxlsxwriter on that minizip, so that no second copy of the zip code is linked in. Its find
# modules are given the files outright: the toolchain searches the MinGW sysroot only.
cmake -S "$xlsxwriter_src" -B "$prefix/build/xlsxwriter" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DMINIZIP_INCLUDE_DIR="$prefix/include" -DMINIZIP_LIBRARY="$prefix/lib/libminizip.a" >/dev/null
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
touch "$prefix/.complete-batch"
fi
echo "Dear ImGui 1.86, GLFW 3.3.8, pugixml, stb_image_write, zlib, minizip and libxlsxwriter for Windows in $prefix"
