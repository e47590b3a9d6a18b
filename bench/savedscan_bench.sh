#!/usr/bin/env bash
# Saved-scan benchmark: a generated 1,000,000-file tree (100,000 folders) is
# written as a saved scan, then read and written back with Quiltspan, plain and
# compressed, five runs each; ncdu's and gdu's import of the same file run beside
# them when they are installed. Prints the medians.
#   bench/savedscan_bench.sh [FILE]   (default: generate bench/out/savedscan-1m.json)
# ncdu 1.x imports only together with an export: its figure is "ncdu -f FILE -o -"
# into /dev/null; gdu's is "gdu -n -p -s -a -f FILE" (import and a one-line total).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${QS_BUILD:-$top/build/release}
runs=${RUNS:-5}
tool=$build/bench/savedscan/qs_savedscan_bench

cmake --build "$build" --target qs_savedscan_bench qs_measure >/dev/null
file=${1:-}
if [ -z "$file" ]; then
    mkdir -p "$here/out"
    file=$here/out/savedscan-1m.json
    [ -f "$file" ] || { echo "Generating $file ..."; "$tool" gen "$file"; }
fi
out=$(mktemp -d "${TMPDIR:-/tmp}/qs-savedscan-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$tool" write "$file" "$out/w.json.gz" >/dev/null

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() { "$build/bench/qs_measure" "$@" 2>&1 >/dev/null | tail -1 | field wall; }
declare -A t
for ((i = 0; i < runs; i++)); do
    r=$("$tool" read "$file")
    t[read]+="$(field read_s <<<"$r") "
    files=$(field files <<<"$r"); tree=$(field tree_mb <<<"$r"); extra=$(field extra_peak_mb <<<"$r")
    t[read_gz]+="$("$tool" read "$out/w.json.gz" | field read_s) "
    t[write]+="$("$tool" write "$file" "$out/w.json" | field write_s) "
    t[write_gz]+="$("$tool" write "$file" "$out/w.json.gz" | field write_s) "
    command -v ncdu >/dev/null && t[ncdu]+="$(measure ncdu -f "$file" -o -) "
    command -v gdu >/dev/null && t[gdu]+="$(measure gdu -n -p -s -a -f "$file") "
done
echo "file=$file bytes=$(stat -c %s "$file") gz_bytes=$(stat -c %s "$out/w.json.gz") files=$files"
printf "%-34s %8s\n" step median_s
for k in read read_gz write write_gz ncdu gdu; do
    [ -n "${t[$k]:-}" ] || continue
    case $k in
        read) label="quiltspan read" ;; read_gz) label="quiltspan read (.gz)" ;;
        write) label="quiltspan write" ;; write_gz) label="quiltspan write (.gz)" ;;
        ncdu) label="ncdu -f FILE -o - (import+export)" ;; gdu) label="gdu -f FILE (import)" ;;
    esac
    printf "%-34s %8.3f\n" "$label" "$(echo "${t[$k]}" | median)"
done
echo "read memory: tree ${tree} MB, reader's extra peak ${extra} MB (last run)"
