#!/usr/bin/env bash
# Cross-builds the whole suite for Windows and runs it under Wine on the offscreen platform, then
# builds the zip and the installer and tries the installer (scripts/windows/test-installer.sh).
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
# A share of drive C for the tests of network paths: Wine serves \\server\share from the
# prefix's dosdevices\unc folder.
mkdir -p "$WINEPREFIX/dosdevices/unc/registro-prova"
ln -sfn ../../../drive_c "$WINEPREFIX/dosdevices/unc/registro-prova/c"
export CALLOG_TEST_SHARE_OF_C='\\registro-prova\c'
# Every Wine program in the user's locale of the tests, those that ctest starts without the
# test discovery's variables too: one of another locale would change the prefix's settings
# under the others.
suite() { env LC_ALL="$win_locale" ctest --test-dir "$win_build" --output-on-failure -j "$win_jobs" --timeout 300; }
# ctest lists each program's tests through Wine before it runs any. A listing that Wine does not
# end in time (seen once: every test listed, the process still there after 120 s) stops ctest
# before its first test; only then is the suite run once more.
log="$win_build/ctest-output.txt"
status=0
suite 2>&1 | tee "$log" || status=$?
if [ "$status" -ne 0 ] && grep -q 'Error running test executable' "$log" && ! grep -q 'tests passed' "$log"; then
  echo "test-windows: Wine did not end a listing of tests in time, before any test ran; the suite once more"
  status=0
  suite || status=$?
elif [ "$status" -ne 0 ] && grep -q 'tests passed' "$log"; then
  # A test program that Wine ended before it wrote a single line (seen once, 0.01 s, no output) never
  # ran its test: only when every failed test is such a one are those run once more. A test that ran
  # and failed is never run again.
  silent=$(awk '/\*\*\*(Failed|Timeout|Exception|Not Run)/ { failed++; if ($0 !~ /\*\*\*Failed/) next; getline next_line;
                 if (next_line ~ /^[[:space:]]*$/ || next_line ~ /^[[:space:]]*Start / || next_line ~ /^[0-9]+\/[0-9]+ Test /) quiet++ }
               END { print (failed > 0 && failed == quiet) ? "yes" : "no" }' "$log")
  if [ "$silent" = yes ]; then
    echo "test-windows: every failed test ended before it wrote a line (Wine did not start it); those once more"
    status=0
    env LC_ALL="$win_locale" ctest --test-dir "$win_build" --output-on-failure --rerun-failed --timeout 300 || status=$?
  fi
fi
win_stop_wine
# The installer of the same tree, installed and removed as a user does (packed quickly).
installer=0
{ JOBS=$win_jobs WINDOWS_INSTALLER_COMPRESSOR=zlib bash "$root/scripts/windows/package.sh" &&
  bash "$root/scripts/windows/test-installer.sh"; } ||
  installer=$?
[ "$status" -ne 0 ] && exit "$status"
exit "$installer"
