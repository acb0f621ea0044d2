#!/usr/bin/env bash
# Cross-builds the whole suite for Windows and runs it under Wine on the offscreen platform.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows/common.sh"

win_prepare
win_build
win_start_wine
ctest --test-dir "$win_build" --output-on-failure -j "$win_jobs" --timeout 300
