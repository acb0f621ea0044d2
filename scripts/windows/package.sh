#!/usr/bin/env bash
# Cross-builds the program for Windows and writes into dist/:
# - registro-viewer-<version>-windows-x86_64.zip: the program with its console command, the Qt
#   and mingw runtime libraries, the platform and style plugins (stripped), Qt's Italian texts,
#   LEGGIMI.txt, the licence and the licences of the libraries it carries with where Qt's source
#   is had;
# - registro-viewer-<version>-windows-x86_64-setup.exe: the installer of the same files (NSIS),
#   packed with LZMA, or with WINDOWS_INSTALLER_COMPRESSOR (zlib: 4 s instead of 28, 11 MB instead of 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows/common.sh"

win_prepare
win_build registro-viewer

. "$win_build/project-facts.sh"
version=$callog_version
name=registro-viewer-$version-windows-x86_64

stage=$root/dist/$name
rm -rf "$stage" "$root/dist/$name.zip"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$win_build/src/app/registro-viewer.exe" "$win_build/src/app/registro-viewer.com" "$stage/"
for lib in Qt6Core Qt6Gui Qt6Widgets; do cp "$qt_prefix/bin/$lib.dll" "$stage/"; done
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=""
  for d in "${mingw_dll_dirs[@]}"; do [ -f "$d/$dll" ] && { found=$d/$dll; break; }; done
  [ -n "$found" ] || { echo "windows: $dll not found" >&2; exit 1; }
  cp "$found" "$stage/"
done
# Qt's own texts (dialogs, buttons) in Italian: Debian's translations hold for every platform.
qt_translations=/usr/share/qt6/translations
cp "$qt_translations/qtbase_it.qm" "$stage/translations/"
find "$stage" -name '*.exe' -o -name '*.com' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# Every library the program and its plugins load must be in the folder or part of Windows.
missing=$(find "$stage" -name '*.exe' -o -name '*.com' -o -name '*.dll' | xargs x86_64-w64-mingw32-objdump -p |
  sed -n 's/^\tDLL Name: //p' | sort -u | while read -r dll; do
    [ -n "$(find "$stage" -maxdepth 1 -iname "$dll")" ] && continue
    case "${dll,,}" in
      kernel32.dll|user32.dll|gdi32.dll|shell32.dll|ole32.dll|oleaut32.dll|advapi32.dll|comdlg32.dll|\
      ws2_32.dll|winmm.dll|imm32.dll|uxtheme.dll|dwmapi.dll|version.dll|netapi32.dll|userenv.dll|\
      mpr.dll|shlwapi.dll|uuid.dll|msvcrt.dll|d3d11.dll|dxgi.dll|d2d1.dll|dwrite.dll|setupapi.dll|\
      wtsapi32.dll|authz.dll|comctl32.dll|winspool.drv|shcore.dll|d3d9.dll|d3d12.dll|dcomp.dll|\
      crypt32.dll|bcrypt.dll|secur32.dll|api-ms-win-*) ;;
      *) echo "$dll" ;;
    esac
  done)
[ -z "$missing" ] || { echo "windows: libraries neither bundled nor part of Windows:" $missing >&2; exit 1; }

if [ -f "$root/LICENSE" ]; then
  cp "$root/LICENSE" "$stage/LICENSE.txt"
else
  echo "windows: no LICENSE in the tree; the archive goes without it" >&2
fi
# The licences of what the folder carries besides the program: Qt (LGPL 3, which builds on the GPL 3)
# with the libraries it bundles, the GCC runtime (GPL 3 with its runtime exception) and winpthreads,
# as Debian's copyright files of the sources they were built from state them.
licences=$stage/licences
mkdir -p "$licences"
for pair in LGPL-3:Qt-LGPL-3.txt GPL-3:GPL-3.txt; do
  cp "/usr/share/common-licenses/${pair%%:*}" "$licences/${pair#*:}"
done
for pair in libqt6core6:Qt-copyright.txt gcc-mingw-w64-base:GCC-runtime-copyright.txt \
  mingw-w64-common:mingw-w64-winpthreads-copyright.txt; do
  cp "/usr/share/doc/${pair%%:*}/copyright" "$licences/${pair#*:}"
done
# Where the source of the Qt libraries is had and how they were built, as the LGPL asks: the
# source package, toolchain and flags that build-qt.sh recorded in the Qt it built.
qt_source_version=$(sed -n '1s/^qtbase //p' "$qt_prefix/.stamp")
qt_flags=$(sed -n '2p' "$qt_prefix/.stamp" | tr ' ' '\n' | sed 's/^/    /; $!s/$/ \\/')
awk -v qt="${qt_source_version%%+*}" -v source="$qt_source_version" \
  -v translations="$(dpkg-query -W -f='${Version}' qt6-translations-l10n)" \
  -v toolchain="$(sed 's/^/    /' "$qt_prefix/mingw64-toolchain.cmake")" -v flags="$qt_flags" '
  { gsub(/@QT_VERSION@/, qt); gsub(/@QT_SOURCE_VERSION@/, source); gsub(/@TRANSLATIONS_VERSION@/, translations) }
  /^@TOOLCHAIN@$/ { print toolchain; next }
  /^@FLAGS@$/ { print flags; next }
  { print }' "$root/packaging/windows/Qt-sorgenti.txt" >"$licences/Qt-sorgenti.txt"
sed "s/@VERSION@/$version/" "$root/packaging/windows/LEGGIMI.txt" >"$stage/LEGGIMI.txt"
# Text files as Notepad shows them.
for text in "$stage/LEGGIMI.txt" "$stage/LICENSE.txt" "$licences"/*.txt; do
  [ -f "$text" ] && sed -i 's/\r*$/\r/' "$text"
done

(cd "$root/dist" && zip -q -r -X "$name.zip" "$name")
echo "windows: wrote dist/$name.zip ($(du -h "$root/dist/$name.zip" | cut -f1))"

# The installer: each file of the folder installed, and removed by the uninstaller, by name.
setup=$root/dist/$name-setup.exe
lists=$win_build/packaging
: >"$lists/files.nsh"
: >"$lists/unfiles.nsh"
while read -r dir; do
  sub=${dir#.}
  printf 'SetOutPath "$INSTDIR%s"\n' "${sub//\//\\}" >>"$lists/files.nsh"
  find "$stage$sub" -maxdepth 1 -type f | sort | while read -r file; do
    printf 'File "%s"\n' "$file" >>"$lists/files.nsh"
    printf 'Delete "$INSTDIR%s\\%s"\n' "${sub//\//\\}" "$(basename "$file")" >>"$lists/unfiles.nsh"
  done
done < <(cd "$stage" && find . -type d | sort)
(cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
  sub=${dir#.}
  printf 'RMDir "$INSTDIR%s"\n' "${sub//\//\\}" >>"$lists/unfiles.nsh"
done
makensis -V2 -DCOMPRESSOR="${WINDOWS_INSTALLER_COMPRESSOR:-lzma}" -DSTAGE="$stage" -DFILES="$lists/files.nsh" -DUNFILES="$lists/unfiles.nsh" -DOUTFILE="$setup" \
  "$win_build/packaging/registro-viewer.nsi"
rm -rf "$stage"
echo "windows: wrote dist/$(basename "$setup") ($(du -h "$setup" | cut -f1))"
