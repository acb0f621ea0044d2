#!/usr/bin/env bash
# The command line's reports over an archive of many logs: 1,000 logs of 2,000
# entries (about 680 MB), read from the page cache. Each report's rate against
# cat reading the same files to /dev/null in the same rounds, and each one's
# peak memory over 10 logs and over all 1,000.
#
#   bench/archive.sh BUILD_DIR [LOGS]
set -euo pipefail
build=${1:-build-bench}
count=${2:-1000}
viewer="$build/src/app/registro-viewer"
archive="$build/bench-archive"
rounds=5

# The archive, made once: pc0001/Registro.dat ... with the last days of their
# fourteen months spread over a year, and ten of them apart for the small run.
if [ "$(find "$archive/all" -name Registro.dat 2>/dev/null | wc -l)" != "$count" ]; then
  rm -rf "$archive"
  mkdir -p "$archive/all" "$archive/ten"
  for i in $(seq -f '%04g' 1 "$count"); do
    day=$(( (10#$i % 28) + 1 ))
    month=$(( (10#$i % 12) + 1 ))
    mkdir -p "$archive/all/pc$i"
    "$build/tools/make-demo-log" --today "$(printf '2025-%02d-%02d' "$month" "$day")" --entries 2000 \
      "$archive/all/pc$i/Registro.dat" > /dev/null
  done
  for i in $(seq -f '%04g' 1 10); do
    mkdir -p "$archive/ten/pc$i"
    cp "$archive/all/pc$i/Registro.dat" "$archive/ten/pc$i/"
  done
fi
bytes=$(find "$archive/all" -name Registro.dat -exec cat {} + | wc -c)
mapfile -t files < <(find "$archive/all" -name Registro.dat | sort)
echo "archive: $count logs, $bytes bytes"

now() { date +%s%N; }
# The least of the rounds' times, in nanoseconds, of each command.
declare -A least
run() {
  local name=$1
  shift
  local start end
  start=$(now)
  "$@" > /dev/null
  end=$(now)
  local t=$((end - start))
  if [ -z "${least[$name]:-}" ] || [ "$t" -lt "${least[$name]}" ]; then least[$name]=$t; fi
}
report() { env -u DISPLAY -u QT_QPA_PLATFORM "$viewer" "$@" || [ $? -eq 3 ]; }

cat "${files[@]}" > /dev/null  # into the page cache
for _ in $(seq "$rounds"); do
  run cat cat "${files[@]}"
  run summary report --summary=user --recursive "$archive/all"
  run csv report --csv --recursive "$archive/all"
  run json report --json --recursive "$archive/all"
done

rate() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%.0f", b / (t / 1e9) / 1e6 }'; }
catRate=$(rate "${least[cat]}")
echo "archive: cat to /dev/null: $(awk -v t="${least[cat]}" 'BEGIN { printf "%.3f", t / 1e9 }') s = $catRate MB/s (least of $rounds)"
for name in summary csv json; do
  case $name in
    summary) option=--summary=user; wanted=0.5; said="half" ;;
    csv) option=--csv; wanted=0.333; said="a third" ;;
    json) option=--json; wanted=0.333; said="a third" ;;
  esac
  r=$(rate "${least[$name]}")
  ratio=$(awk -v r="$r" -v c="$catRate" 'BEGIN { printf "%.2f", r / c }')
  verdict=$(awk -v x="$ratio" -v w="$wanted" 'BEGIN { print (x >= w ? "met" : "MISSED") }')
  echo "archive: $option --recursive: $(awk -v t="${least[$name]}" 'BEGIN { printf "%.3f", t / 1e9 }') s = $r MB/s (least of $rounds)"
  echo "budget: $option over the archive at $ratio of cat's rate (>= $said): $verdict"
done

# Peak memory: the same for 10 logs and for 1,000 (within 2 MB), under 60 MB.
if [ -x /usr/bin/time ]; then
  for option in --summary=user --summary=log --csv --json; do
    declare -A kib=()
    for set in ten all; do
      env -u DISPLAY -u QT_QPA_PLATFORM /usr/bin/time -v "$viewer" "$option" --recursive "$archive/$set" \
        > /dev/null 2> "$archive/time-v.txt" || true
      kib[$set]=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$archive/time-v.txt")
    done
    mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }'; }
    verdict=$(awk -v a="${kib[ten]}" -v b="${kib[all]}" \
      'BEGIN { d = b - a; if (d < 0) d = -d; print (d * 1024 <= 2e6 && b * 1024 < 60e6 ? "met" : "MISSED") }')
    echo "archive: $option peak resident memory: 10 logs $(mb "${kib[ten]}") MB, $count logs $(mb "${kib[all]}") MB"
    echo "budget: $option peak memory the same for 10 and $count logs (within 2 MB), under 60 MB: $verdict"
  done
else
  echo "archive: /usr/bin/time is not installed; no peak memory"
fi
