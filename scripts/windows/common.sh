# Sourced by the Windows scripts: the packages, the cached Qt for Windows, the cross-build
# and a Wine of the project's own. Expects `root` to be the clone.
# shellcheck shell=bash

win_cache=${XDG_CACHE_HOME:-$HOME/.cache}/registro-viewer
win_build=${WINDOWS_BUILD:-$root/build-windows}
win_jobs=${JOBS:-$(nproc)}
mingw_dll_dirs=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)

# The packages, then the Qt for Windows (built once, then reused).
win_prepare() {
  bash "$root/scripts/windows/deps.sh"
  qt_prefix=$(bash "$root/scripts/windows/build-qt.sh" --cache "$win_cache" --jobs "$win_jobs" | tail -n 1)
  [ -f "$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" ] || { echo "windows: no Qt in $qt_prefix" >&2; return 1; }
}

# Configures and builds the given targets (all when none is given) for Windows.
win_build() {
  local flags=()
  # Always given, so that a tree configured with the other value is configured again.
  flags+=(-DCALLOG_WERROR="$(if [ -n "${CI:-}" ]; then echo ON; else echo OFF; fi)")
  cmake -S "$root" -B "$win_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
    "${flags[@]}" ${CMAKE_FLAGS:-}
  if [ $# -gt 0 ]; then
    cmake --build "$win_build" -j "$win_jobs" --target "$@"
  else
    cmake --build "$win_build" -j "$win_jobs"
  fi
}

# A Unix folder as Wine names it (drive Z: is the root).
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# A Wine prefix of the project's own, and a wineserver that lasts until win_stop_wine: ctest
# waits on the pipes of the first wineserver otherwise.
win_start_wine() {
  export WINEPREFIX=${WINDOWS_WINEPREFIX:-$win_cache/wine}
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  local dirs=("$qt_prefix/bin" "${mingw_dll_dirs[@]}") winepath="" d
  for d in "${dirs[@]}"; do winepath+="${winepath:+;}$(win_path "$d")"; done
  export WINEPATH=$winepath
  export WINEQT_QPA_FONTDIR
  WINEQT_QPA_FONTDIR=$(win_path /usr/share/fonts/truetype/dejavu)
  export WINEQT_FORCE_STDERR_LOGGING=1
  mkdir -p "$WINEPREFIX"
  win_locales
  wineserver -p
  trap win_stop_wine EXIT
  LC_ALL=$win_locale wineboot >/dev/null 2>&1 || true
}

# Wine takes the user's locale of a program from LC_ALL, keeps its settings in the prefix's
# registry (so programs running at once share one: the tests all run in Italian, see
# cmake/CallogTest.cmake) and the character set of file names from that locale as the host
# knows it. The Italian one is made here, outside the system's own locales, so that a program
# run in it can name any file.
win_locale=it_IT.UTF-8
win_locales() {
  local locales=$win_cache/locale
  if [ ! -f "$locales/$win_locale/LC_CTYPE" ]; then
    mkdir -p "$locales"
    localedef -i "${win_locale%%.*}" -f UTF-8 "$locales/$win_locale" || [ -f "$locales/$win_locale/LC_CTYPE" ]
  fi
  export LOCPATH=$locales
}

win_stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
