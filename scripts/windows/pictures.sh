#!/usr/bin/env bash
# Pictures of both windows of the Windows program under Wine, on a virtual X server, in Wine's own
# desktop (so that the frames are drawn as Windows draws them): the program unpacked from its
# archive with a demo log beside it, the start window, then the viewer. Writes start-window-wine.png and viewer-window-wine.png into the given folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-docs}" && cd "${1:-docs}" && pwd)
source "$root/scripts/windows/common.sh"

if [ -z "${PICTURES_UNDER_XVFB:-}" ]; then
  exec env PICTURES_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$out"
fi

win_prepare
bash "$root/scripts/windows/package.sh"
win_build make-demo-log
win_start_wine

# The program as a user unpacks it on drive C, the log beside it.
folder=$WINEPREFIX/drive_c/Registro
rm -rf "$folder"
mkdir -p "$folder"
zip=$(ls -t "$root"/dist/registro-viewer-*-windows-x86_64.zip | head -n 1)
unzip -q "$zip" -d "$folder"
program=$(dirname "$(find "$folder" -name registro-viewer.exe)")
cd "$program"
wine "$(win_path "$win_build/tools/make-demo-log.exe")" Registro.dat
# Only what the archive holds: no Qt or runtime folders on the path.
unset WINEPATH WINEQT_QPA_PLATFORM WINEQT_QPA_FONTDIR
# Wine has no "MS Sans Serif" of its own that Qt can list: it stands in with DejaVu Sans, as on
# Linux. The program itself takes the FreeType font engine under Wine, whose GDI leaves the text
# of line edits undrawn.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /d 'DejaVu Sans' /f >/dev/null

size=900x600
shot() { import -window root -crop "$size+0+0" +repage "$1"; }
# Waits until the screen stops changing (the window drawn), at most `limit` tenths of a second.
settle() {
  local previous="" current limit=150
  while [ $limit -gt 0 ]; do
    sleep 0.5
    current=$(import -window root -crop "$size+0+0" rgb:- | md5sum)
    [ "$current" = "$previous" ] && [ -n "$previous" ] && return 0
    previous=$current
    limit=$((limit - 5))
  done
}

# An Italian user: dates, times and numbers as Windows shows them in Italy.
LC_ALL=$win_locale wine explorer "/desktop=registro,$size" registro-viewer.exe &
viewer=$!
settle
sleep 2
settle
shot "$out/start-window-wine.png"
# The start window opens centred, so that its button "Mostra" lies here on this desktop.
xdotool mousemove 546 363 click 1
settle
sleep 2
settle
shot "$out/viewer-window-wine.png"
kill "$viewer" 2>/dev/null || true
wineserver -k 2>/dev/null || true
if cmp -s "$out/start-window-wine.png" "$out/viewer-window-wine.png"; then
  echo "pictures: the viewer did not open" >&2
  exit 1
fi
echo "pictures: written to $out"
