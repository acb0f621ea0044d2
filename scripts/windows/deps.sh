#!/usr/bin/env bash
# Installs what the Windows cross-build needs, only what is missing: the mingw-w64 cross compiler,
# Wine, the sources of the locales Wine runs in, a virtual X server for the pictures, NSIS for the
# installer, Qt's translations, and the deb-src entry through which the source of the host's own Qt
# is fetched. Runs apt-get as root, or through sudo (scripts/lib.sh).
set -euo pipefail
. "$(dirname "$0")/../lib.sh"

packages=(
  g++-mingw-w64-x86-64-posix
  mingw-w64-tools
  wine
  wine64
  fonts-wine
  locales
  dpkg-dev
  libgtest-dev
  fonts-dejavu-core
  xvfb
  xauth
  xdotool
  imagemagick
  zip
  unzip
  xz-utils
  nsis
  qt6-translations-l10n
)

# The source entry names the same archive and suites as the binary one.
src_list=/etc/apt/sources.list.d/registro-viewer-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  need_root windows/deps "the deb-src entry"
  echo "windows/deps: adding a deb-src entry ($src_list)"
  "${as_root[@]}" tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

mapfile -t missing < <(missing_packages "${packages[@]}")

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  need_root windows/deps "${missing[*]:-the package lists}"
  apt update
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows/deps: installing ${missing[*]}"
  apt install -y --no-install-recommends "${missing[@]}"
fi
echo "windows/deps: done"
