#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests, benchmarks, fuzzes and packages with,
# only those that are missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  qt6-base-dev
  cmake
  ninja-build
  g++
  make
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  clang
  libclang-rt-14-dev
  fonts-dejavu-core
  time
  clang-format
  # The install rules, the Debian package and their checks.
  librsvg2-bin
  dpkg-dev
  file
  lintian
  desktop-file-utils
  appstream
  shared-mime-info
  man-db
  # The time zone database, for the tests of the clock in real zones.
  tzdata
  # Qt's own texts in Italian, for the export's save dialog.
  qt6-translations-l10n
  # The summary's PDF, checked by its text in the tests; the picture of its first page.
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: done"
