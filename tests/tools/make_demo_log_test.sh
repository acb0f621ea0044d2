#!/bin/sh
# make-demo-log's command line: the usage on --help, status 2 for an unknown
# option or a missing path, and a file written only when asked for.
#
#   make_demo_log_test.sh TOOL [EMULATOR]   (EMULATOR runs a cross-built TOOL: wine)
tool=$1
emulator=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0

# check STATUS WHERE TEXT FILES -- ARGUMENTS: the exit status, the first line on
# standard output (WHERE=out) or standard error (WHERE=err), and the files left.
check() {
    status=$1 where=$2 text=$3 files=$4
    shift 5
    rm -rf ./* ./.[!.]* 2>/dev/null
    $emulator "$tool" "$@" >"$dir.out" 2>"$dir.err"
    got=$?
    first=$(head -n 1 "$dir.$where" | tr -d '\r')
    left=$(ls -A | tr '\n' ' ')
    if [ "$got" != "$status" ] || [ "$first" != "$text" ] || [ "$left" != "$files" ]; then
        echo "FAIL: $*: status $got, $where \"$first\", files \"$left\"" >&2
        failures=$((failures + 1))
    fi
    rm -f "$dir.out" "$dir.err"
}

usage="usage: make-demo-log [--today YYYY-MM-DD] [--entries N] [--] PATH"
check 0 out "$usage" "" -- --help
check 0 out "$usage" "" -- -h
check 0 out "$usage" "" -- out.dat --help
check 2 err "make-demo-log: unknown option: --bogus" "" -- --bogus
check 2 err "make-demo-log: unknown option: -x" "" -- out.dat -x
check 2 err "$usage" "" --
check 2 err "$usage" "" -- out.dat other.dat
check 2 err "$usage" "" -- out.dat --entries
check 2 err "$usage" "" -- out.dat --entries 40000
check 2 err "$usage" "" -- out.dat --today 2024-02-30
check 0 out "make-demo-log: 3 entries written to out.dat" "out.dat " -- out.dat --entries 3 --today 2024-01-15
check 0 out "make-demo-log: 3 entries written to out.dat" "out.dat " -- --entries 3 out.dat
check 0 out "make-demo-log: 1 entries written to --help" "--help " -- --entries 1 -- --help
exit $((failures != 0))
