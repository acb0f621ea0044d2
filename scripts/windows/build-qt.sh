#!/usr/bin/env bash
# Builds Qt's qtbase for x86_64-w64-mingw32 from Debian's source of the host's own Qt, into a cache
# folder outside the clone, and prints the install prefix on its last line. An install whose stamp
# names the same version and flags is reused. The mingw toolchain file lives inside the prefix
# (Qt records its absolute path).
#
#   scripts/windows/build-qt.sh [--cache DIR] [--jobs N]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/registro-viewer
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --cache) cache_root=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "build-qt: unknown argument $1" >&2; exit 2 ;;
  esac
done

qt_version=6.4.2
# The host tools (moc, rcc, uic) come from Debian's Qt, so the source is the same package version.
src_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
case "$src_version" in
  "$qt_version"+*) ;;
  *) echo "build-qt: qt6-base-dev $qt_version is needed on the host (found '${src_version:-none}')" >&2; exit 1 ;;
esac

features_off=(tabletevent zstd dbus sql network printsupport vulkan icu pkg_config
  system_zlib system_pcre2 system_png system_jpeg system_freetype system_harfbuzz system_doubleconversion)
flags=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)
for f in "${features_off[@]}"; do flags+=("-DFEATURE_$f=OFF"); done

toolchain_text=$(cat <<'TC'
# mingw-w64 (posix threads) for x86_64 Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
)

hash=$(printf '%s\n' "$src_version" "${flags[@]}" "$toolchain_text" | sha256sum | cut -c1-12)
prefix=$cache_root/qt-$qt_version-mingw64-$hash
stamp_text=$(printf 'qtbase %s\n%s\n' "$src_version" "${flags[*]}")

if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp_text" ]; then
  echo "build-qt: reusing $prefix"
  echo "$prefix"
  exit 0
fi

work=$cache_root/work-$hash
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
printf '%s\n' "$toolchain_text" >"$prefix/mingw64-toolchain.cmake"

echo "build-qt: fetching the source of qt6-base $src_version"
(cd "$work" && apt-get source -q --only-source "qt6-base=$src_version" >apt-source.log 2>&1) || {
  cat "$work/apt-source.log" >&2
  exit 1
}
src_dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -n "$src_dir" ] || { echo "build-qt: no source folder after apt-get source" >&2; exit 1; }

echo "build-qt: configuring into $prefix"
cmake -S "$src_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw64-toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${flags[@]}" >"$work/configure.log" 2>&1 || {
  tail -n 60 "$work/configure.log" >&2
  exit 1
}
echo "build-qt: building with $jobs jobs"
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log" >&2
  exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
  tail -n 60 "$work/install.log" >&2
  exit 1
}
printf '%s\n' "$stamp_text" >"$prefix/.stamp"
rm -rf "$work"
echo "build-qt: installed $prefix"
echo "$prefix"
