#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests, benchmarks, fuzzes and packages with,
# only those that are missing. Runs apt-get as root, or through sudo.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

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
  # Qt's own texts in the user's language: the dialogs, the text boxes' menus.
  qt6-translations-l10n
  # The summary's PDF, checked by its text in the tests; the picture of its first page.
  poppler-utils
)

mapfile -t missing < <(missing_packages "${packages[@]}")

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

need_root install-deps "these packages: ${missing[*]}"
echo "install-deps: installing ${missing[*]}"
apt update
apt install -y --no-install-recommends "${missing[@]}"
echo "install-deps: done"
