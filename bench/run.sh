#!/usr/bin/env bash
# Runs the benchmarks, then measures the whole program's peak memory with the
# largest log open; prints every figure and whether each budget is met.
#
#   bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build-bench}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$build/bench/callog-bench"
echo
"$build/bench/callog-summary-bench"

logs="$build/bench-logs"
mkdir -p "$logs"
"$build/tools/make-demo-log" "$logs/Registro.dat" --entries 32766
echo
if [ -x /usr/bin/time ]; then
  /usr/bin/time -v "$build/bench/callog-peak-memory" "$logs/Registro.dat" 2> "$logs/time-v.txt"
  kib=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$logs/time-v.txt")
  mb=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  verdict=$(awk -v k="$kib" 'BEGIN { print (k * 1024 < 100e6 ? "met" : "MISSED") }')
  echo "peak-memory: /usr/bin/time -v: Maximum resident set size = $kib KiB = $mb MB"
  echo "budget: peak resident memory by /usr/bin/time -v = $mb MB (< 100 MB): $verdict"
else
  echo "peak-memory: /usr/bin/time is not installed; getrusage only"
  "$build/bench/callog-peak-memory" "$logs/Registro.dat"
fi

# Exporting the largest log as CSV, against a period change in the same run.
echo
"$build/bench/callog-csv-bench" 32766

# The viewer's context-menu actions on the largest log, against a period change.
echo
"$build/bench/callog-actions-bench" 32766

# The viewer's filter and sort on the largest log, against a period change.
echo
"$build/bench/callog-shownrows-bench"

# The command line's report on the largest log: no display, no platform plugin.
echo
if [ -x /usr/bin/time ]; then
  env -u DISPLAY -u QT_QPA_PLATFORM /usr/bin/time -v "$build/src/app/registro-viewer" --csv "$logs/Registro.dat" \
    > "$logs/report.csv" 2> "$logs/time-v-csv.txt"
  kib=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$logs/time-v-csv.txt")
  mb=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')
  verdict=$(awk -v k="$kib" 'BEGIN { print (k * 1024 < 40e6 ? "met" : "MISSED") }')
  echo "csv-report: /usr/bin/time -v: Maximum resident set size = $kib KiB = $mb MB ($(wc -c < "$logs/report.csv") bytes of CSV)"
  echo "budget: peak resident memory of --csv on the largest log = $mb MB (< 40 MB): $verdict"
fi

# The command line's reports over an archive of 1,000 logs, against cat.
echo
bash "$(dirname "$0")/archive.sh" "$build"
