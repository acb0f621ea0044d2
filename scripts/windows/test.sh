#!/usr/bin/env bash
# Cross-builds the whole suite for Windows and runs it under Wine on the offscreen platform.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/windows/common.sh"

# Wine makes a console only with a display, and some tests write to one: a virtual X server.
# The windows of the tests stay on the offscreen platform.
if [ -z "${WINDOWS_TESTS_UNDER_XVFB:-}" ]; then
  exec env WINDOWS_TESTS_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

win_prepare
win_build
win_start_wine
# Every Wine program in the user's locale of the tests, those that ctest starts without the
# test discovery's variables too: one of another locale would change the prefix's settings
# under the others.
env LC_ALL="$win_locale" ctest --test-dir "$win_build" --output-on-failure -j "$win_jobs" --timeout 300
