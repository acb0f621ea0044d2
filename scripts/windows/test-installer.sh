#!/usr/bin/env bash
# The installer under Wine. As a user without administrator rights runs it: a silent install for
# the current user, the installed program's version and CSV of a log (through the console command,
# as the prompt finds it), the Start-menu entry and the registry entries, then a silent uninstall
# that leaves no file and no key. Then, briefly, as an administrator (Wine's user is one): for all
# users, and removed again. Expects the installer in dist/ (scripts/windows/package.sh) and the
# Windows build (for the demo log's writer).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows/common.sh"

version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=$root/dist/registro-viewer-$version-windows-x86_64-setup.exe
[ -f "$setup" ] || { echo "test-installer: no $setup" >&2; exit 1; }
qt_prefix=$(bash "$root/scripts/windows/build-qt.sh" --cache "$win_cache" | tail -n 1)
win_start_wine
work=$(mktemp -d)
trap 'rm -rf "$work"; win_stop_wine' EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "test-installer: ok: $what"; else echo "test-installer: FAILED: $what" >&2; failures=$((failures + 1)); fi
}
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
has_key() { wine reg query "$1" >/dev/null 2>&1; }
# The keys the installer writes under a hive's Software (HKCU for one user, HKLM for all).
hive=HKCU
uninstall_key() { printf '%s\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\registro-viewer' "$hive"; }
classes() { printf '%s\\Software\\Classes\\%s' "$hive" "$1"; }
# The Start-menu entry, a shortcut; it holds its target and arguments as UTF-16 (or ANSI) strings.
entry() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Registro chiamate.lnk' | head -n 1; }
in_lnk() { [ -n "$lnk" ] && { strings -el "$lnk"; strings "$lnk"; } | grep -F -- "$1" >/dev/null; }

# Installs with the given switches; sets `location` (as Windows names it) and `folder`.
install() {
  wine "$setup" /S "$@"
  location=$(value "$(uninstall_key)" InstallLocation)
  folder=$(winepath -u "$location" 2>/dev/null || true)
  lnk=$(entry)
  check "installed (/S $*) into $location" test -n "$location" -a -f "$folder/registro-viewer.exe"
  check "a Start-menu entry" test -n "$lnk"
}

# The uninstaller runs from a copy of itself, which removes the folder when it ends.
uninstall() {
  wine "$location\\disinstalla.exe" /S
  for _ in $(seq 600); do [ -e "$folder" ] || break; sleep 0.1; done
  check "no file left" test ! -e "$folder"
  check "no Start-menu entry left" test -z "$(entry)"
  local key
  for key in "$(uninstall_key)" "$(classes RegistroChiamate.Registro)" "$(classes 'Applications\registro-viewer.exe')"; do
    check "no key $key" bash -c "! wine reg query '$key' >/dev/null 2>&1"
  done
  check "no Apri con entry left in .dat" test -z "$(value "$(classes '.dat\OpenWithProgids')" RegistroChiamate.Registro)"
}

install /CurrentUser
check "into the user's programs" bash -c "case '$location' in *AppData*Programs*) ;; *) false ;; esac"
check "the program with its console command, Qt's texts and LEGGIMI.txt" test -f "$folder/registro-viewer.com" \
  -a -f "$folder/translations/qtbase_it.qm" -a -f "$folder/LEGGIMI.txt"
check "its version, publisher and size among the installed apps" \
  test "$(value "$(uninstall_key)" DisplayVersion)" = "$version" -a -n "$(value "$(uninstall_key)" Publisher)" \
  -a -n "$(value "$(uninstall_key)" EstimatedSize)" -a -n "$(value "$(uninstall_key)" UninstallString)"
check "offered under Apri con for .dat" has_key "$(classes 'Applications\registro-viewer.exe\SupportedTypes')"
check ".dat files keep their own program" test -z "$(value "$(classes .dat)" '(Default)')"
check "the entry starts registro-viewer.exe" in_lnk registro-viewer.exe
check "the entry's option --recente" in_lnk --recente

# The installed program at the prompt, in its own folder, on a log of the demo; without the build's
# library folders, so that it finds its libraries in its own.
wine "$(win_path "$win_build/tools/make-demo-log.exe")" "$(win_path "$work/Registro.dat")" >/dev/null
at_prompt() { (cd "$folder" && env -u WINEPATH wine cmd /d /c "$@" | tr -d '\r'); }
check "--version" test "$(at_prompt registro-viewer --version)" = "registro-viewer $version"
csv=$(at_prompt registro-viewer --csv "$(win_path "$work/Registro.dat")" | wc -l)
check "--csv on a log ($csv lines)" test "$csv" -gt 100
uninstall

hive=HKLM
install
check "into the programs of all users" bash -c "case '$location' in *'Program Files'*) ;; *) false ;; esac"
uninstall

[ "$failures" -eq 0 ] || { echo "test-installer: $failures failed" >&2; exit 1; }
echo "test-installer: every check passed"
