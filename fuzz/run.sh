#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on its corpus, seeded by fuzz_seeds.
#
#   fuzz/run.sh BUILD-DIR SECONDS-EACH
#
# The corpora grow in BUILD-DIR/fuzz-work/corpus/<harness>; an input that
# crashes is written to BUILD-DIR/fuzz-work/findings/. Fails when any
# harness finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?build directory}")
seconds=${2:?seconds per harness}
# Absolute paths throughout: fuzz_log works in a temporary folder made current.
work="$build/fuzz-work"
dicts=$(realpath fuzz)
mkdir -p "$work/findings" "$work/logs"
rm -rf "$work/seeds"
"$build/fuzz/fuzz_seeds" "$work/seeds"

# harness, longest input, dictionary
harnesses=(
  "fuzz_slot 400 slot.dict"
  "fuzz_log 16384 slot.dict"
  "fuzz_convert 512 convert.dict"
)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$dicts/lsan.supp:print_suppressions=0
failed=()
for line in "${harnesses[@]}"; do
  read -r name maxlen dict <<<"$line"
  binary="$build/fuzz/$name"
  if [ ! -x "$binary" ]; then
    echo "fuzz: $name is not built" >&2
    failed+=("$name")
    continue
  fi
  mkdir -p "$work/corpus/$name"
  log="$work/logs/$name.log"
  echo "fuzz: $name for ${seconds}s"
  start=$SECONDS
  if "$binary" -max_total_time="$seconds" -max_len="$maxlen" -dict="$dicts/$dict" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/findings/$name-" \
      "$work/corpus/$name" "$work/seeds/$name" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz: $name ran $((SECONDS - start))s, $runs inputs, no finding"
  else
    echo "fuzz: $name FOUND A FAULT after $((SECONDS - start))s (log: $log)" >&2
    tail -n 60 "$log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
