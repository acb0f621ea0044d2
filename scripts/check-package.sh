#!/usr/bin/env bash
# Checks the install rules and the Debian package built by `make package`:
#   1. an install into a staging folder holds every file, and nothing else;
#   2. the desktop entry, the AppStream metainfo, the MIME type and the manual page pass their validators,
#      and name the same MIME type, program and version;
#   3. lintian reports no error on the .deb (its warnings and notes are printed), and the .deb holds the staged files;
#   4. the .deb installs with apt-get, the triggers of the system register it, the installed
#      `registro-viewer --version` prints the project's version and `registro-viewer --csv LOG` reads a log
#      given on its command line; then the package is removed again
#      (unless it was installed before, or KEEP_INSTALLED=1).
# Usage: scripts/check-package.sh [--files-only] [BUILD_DIR]   (default build-package)
#   --files-only: checks 1 and 2 alone, on any configured and built tree (the test suite runs this).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
files_only=no
if [ "${1:-}" = --files-only ]; then
  files_only=yes
  shift
fi
build=${1:-build-package}

fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}
step() { echo "--- check-package: $*"; }

[ -f "$build/CMakeCache.txt" ] || fail "$build is not configured; run make package first"
[ -f "$build/project-facts.sh" ] || fail "no $build/project-facts.sh; configure $build again"
. "$build/project-facts.sh"
version=$callog_version
arch=$(dpkg --print-architecture)
deb="$build/registro-viewer_${version}_${arch}.deb"
[ "$files_only" = yes ] || [ -f "$deb" ] || fail "$deb is missing; run make package first"

app_id=$callog_app_id
mime_type=$callog_mime_type
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stage="$scratch/stage"

step "install into a staging folder"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
expected=(
  usr/bin/registro-viewer
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/mime/packages/registro-viewer.xml
  usr/share/icons/hicolor/scalable/apps/registro-viewer.svg
  usr/share/man/man1/registro-viewer.1.gz
  usr/share/doc/registro-viewer/copyright
  usr/share/doc/registro-viewer/changelog.gz
)
for size in $callog_icon_sizes; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/registro-viewer.png")
done
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
(cd "$stage" && find . -type f -printf '%P\n' | sort) >"$scratch/staged"
if ! diff -u "$scratch/expected" "$scratch/staged"; then
  fail "the staged install differs from the expected files (- missing, + unexpected)"
fi
[ -x "$stage/usr/bin/registro-viewer" ] || fail "the installed program is not executable"
for size in $callog_icon_sizes; do
  png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/registro-viewer.png"
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims, not ${size}x${size}"
done
echo "${#expected[@]} files, as expected"

step "desktop-file-validate"
desktop="$stage/usr/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate reports an error"
grep -qx 'Exec=registro-viewer --recente %f' "$desktop" || fail "the desktop entry does not run registro-viewer --recente %f"
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the desktop entry does not open $mime_type"
grep -qx 'Icon=registro-viewer' "$desktop" || fail "the desktop entry does not name the icon registro-viewer"

step "appstreamcli validate --no-net"
metainfo="$stage/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate reports an error"
appstreamcli validate-tree --no-net "$stage/usr" || fail "appstreamcli validate-tree reports an error"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not version $version"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q "<mediatype>$mime_type</mediatype>" "$metainfo" || fail "the metainfo does not provide $mime_type"

step "shared-mime-info type"
mime="$scratch/mime"
mkdir -p "$mime/packages"
cp "$stage/usr/share/mime/packages/registro-viewer.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null || fail "update-mime-database rejects the MIME type"
# A glob that ignores case is stored in lower case and without the "cs" flag.
grep -qx "[0-9]*:$mime_type:registro.dat" "$mime/globs2" ||
  fail "the MIME database has no case-insensitive glob Registro.dat for $mime_type: $(grep -F "$mime_type" "$mime/globs2")"

step "manual page"
manpage="$stage/usr/share/man/man1/registro-viewer.1.gz"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man reports: $man_warnings"
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manpage" 2>/dev/null)
for word in --help --version --csv --period= --separator= --summary= --billing-day= Registro.dat.danneggiato \
  "registro-viewer $version"; do
  grep -qF -- "$word" <<<"$man_text" || fail "the manual page does not mention $word"
done
gzip -t "$manpage" || fail "the manual page is not a valid gzip file"

if [ "$files_only" = yes ]; then
  echo "check-package: the installed files pass every check"
  exit 0
fi

step "lintian"
set +e
lintian_out=$(lintian --fail-on error --display-info "$deb" 2>&1)
lintian_rc=$?
set -e
grep -v '^running with root privileges' <<<"$lintian_out" || true
[ "$lintian_rc" -eq 0 ] || fail "lintian reports an error (exit status $lintian_rc)"
echo "lintian: no error"

step "the .deb holds the staged files"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$scratch/packaged"
diff -u "$scratch/staged" "$scratch/packaged" || fail "the .deb's files differ from the staged install"
deb_version=$(dpkg-deb -f "$deb" Version)
[ "$deb_version" = "$version" ] || fail "the package's version is $deb_version, not $version"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "the package does not depend on libqt6widgets6: $depends"
echo "Version: $deb_version; Depends: $depends"

step "apt-get install ./$(basename "$deb")"
need_root check-package "installing the package"
was_installed=no
if dpkg-query -W -f='${Status}' registro-viewer 2>/dev/null | grep -q 'install ok installed'; then
  was_installed=yes
fi
# Other work on the machine may hold the package manager's locks for a while: apt waits for them.
remove_again() {
  if [ "$was_installed" = no ] && [ "${KEEP_INSTALLED:-0}" != 1 ]; then
    step "apt-get remove registro-viewer"
    apt remove -y registro-viewer >/dev/null
  fi
}
trap 'remove_again; rm -rf "$scratch"' EXIT
apt install -y --no-install-recommends "$(realpath "$deb")" \
  >"$scratch/apt.log" 2>&1 || {
  cat "$scratch/apt.log" >&2
  fail "apt-get could not install the package"
}
installed=$(dpkg-query -W -f='${Version}' registro-viewer)
[ "$installed" = "$version" ] || fail "dpkg reports version $installed installed, not $version"
[ -x /usr/bin/registro-viewer ] || fail "/usr/bin/registro-viewer is not installed"
if [ -f /usr/share/mime/globs2 ]; then
  grep -q ":$mime_type:registro.dat" /usr/share/mime/globs2 ||
    fail "the shared-mime-info trigger did not register $mime_type"
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  grep -q "^$mime_type=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "the desktop-file-utils trigger did not register $app_id.desktop for $mime_type"
fi
echo "installed $installed; the MIME and desktop caches know it"

step "the installed registro-viewer --version"
# Run in a scratch folder with no display: --version needs no window and must not touch a log.
mkdir -p "$scratch/run"
set +e
out=$(cd "$scratch/run" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  /usr/bin/registro-viewer --version 2>&1)
rc=$?
set -e
echo "$out"
[ "$rc" -eq 0 ] || fail "registro-viewer --version ended with status $rc (does this build have the command line?)"
grep -qF "$version" <<<"$out" || fail "registro-viewer --version does not print the version $version"
[ -z "$(ls -A "$scratch/run")" ] || fail "registro-viewer --version created files: $(ls -A "$scratch/run")"

step "the installed registro-viewer --csv LOG"
# An empty log given on the command line: the header line alone, the log and its folder left as they were.
mkdir -p "$scratch/logs"
: >"$scratch/logs/Registro.dat"
set +e
out=$(cd "$scratch/run" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  /usr/bin/registro-viewer --csv "$scratch/logs/Registro.dat" 2>&1)
rc=$?
set -e
echo "$out"
[ "$rc" -eq 0 ] || fail "registro-viewer --csv LOG ended with status $rc"
grep -qF "Durata" <<<"$out" || fail "registro-viewer --csv LOG wrote no header line"
[ ! -s "$scratch/logs/Registro.dat" ] || fail "registro-viewer --csv LOG wrote into the log"
[ "$(ls -A "$scratch/logs")" = Registro.dat ] || fail "registro-viewer --csv LOG created files: $(ls -A "$scratch/logs")"
[ -z "$(ls -A "$scratch/run")" ] || fail "registro-viewer --csv LOG created files: $(ls -A "$scratch/run")"

echo "check-package: every check passed"
