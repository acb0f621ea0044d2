#!/usr/bin/env bash
# Formats every C++ file of the tree with clang-format (.clang-format at the top);
# with --check, changes nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  "$format" --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files formatted"
else
  "$format" -i "${files[@]}"
fi
