#!/usr/bin/env bash
# Scan benchmark: scans one tree with Quiltspan's scanner (without and with the
# window's default pattern), the floor walker (bench/floor_walk.cpp: two threads,
# getdents64 + fstatat, no model), `du -s --apparent-size -B1`, `ncdu -0 -x -o
# /dev/null` and `gdu` when they are installed; warm cache, RUNS (default 5)
# rounds with the tools interleaved; prints the medians of wall time, CPU time
# and peak memory, and files per second.
#   bench/scan_bench.sh [balanced | lopsided | TREE]
# "balanced" (the default) and "lopsided" are generated once under bench/out/
# (1,000,000 files in 100,000 folders each; see bench/gen_tree.cpp).
# Ends with machine-readable lines: ratio_vs_floor=R, ratio_vs_du=R,
# ratio_vs_ncdu=R and ratio_vs_gdu=R (when run), pattern_overhead=R (wall with
# the pattern over wall without) and rss_bytes_per_file=N.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${QS_BUILD:-$top/build/release}
runs=${RUNS:-5}
pattern='*.sys;*somefilename*'

cmake --build "$build" --target qs_scan_tree qs_gen_tree qs_measure qs_floor_walk >/dev/null
tree=${1:-balanced}
case $tree in
    balanced | lopsided)
        preset=$tree
        tree=$here/out/$preset
        [ "$preset" = balanced ] && flags=() || flags=(--lopsided)
        if [ ! -f "$tree.done" ]; then
            rm -rf "$tree"
            mkdir -p "$here/out"
            echo "Generating $tree ..."
            "$build/bench/qs_gen_tree" "${flags[@]}" "$tree"
            touch "$tree.done"
        fi
        ;;
esac
[ -d "$tree" ] || { echo "no such folder: $tree" >&2; exit 1; }

measure() { "$build/bench/qs_measure" "$@" 2>&1 >/dev/null | tail -1; }
declare -A wall cpu rss
tools=(quiltspan pattern floor du)
command -v ncdu >/dev/null && tools+=(ncdu)
command -v gdu >/dev/null && tools+=(gdu)
run_tool() {
    case $1 in
        quiltspan) measure "$build/bench/qs_scan_tree" "$tree" ;;
        pattern) measure "$build/bench/qs_scan_tree" "$tree" "$pattern" ;;
        floor) measure "$build/bench/qs_floor_walk" "$tree" 2 ;;
        du) measure du -s --apparent-size -B1 "$tree" ;;
        ncdu) measure ncdu -0 -x -o /dev/null "$tree" ;;
        gdu) measure gdu -n -p -s -a "$tree" ;;
    esac
}
files=$("$build/bench/qs_scan_tree" "$tree" | sed -n 's/^files=//p') # also warms the cache
floor_files=$("$build/bench/qs_floor_walk" "$tree" | sed -n 's/^files=//p')
[ "$files" = "$floor_files" ] || echo "warning: the floor walker counted $floor_files files" >&2
du -s --apparent-size -B1 "$tree" >/dev/null
for ((i = 0; i < runs; i++)); do
    for t in "${tools[@]}"; do
        line=$(run_tool "$t")
        w=$(sed -n 's/.*wall=\([0-9.]*\).*/\1/p' <<<"$line")
        u=$(sed -n 's/.*user=\([0-9.]*\).*/\1/p' <<<"$line")
        s=$(sed -n 's/.*sys=\([0-9.]*\).*/\1/p' <<<"$line")
        m=$(sed -n 's/.*max_rss_kb=\([0-9]*\).*/\1/p' <<<"$line")
        wall[$t]+="$w "
        cpu[$t]+="$(echo "$u + $s" | bc -l) "
        rss[$t]+="$m "
    done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "tree=$tree"
printf "%-10s %9s %9s %12s %14s\n" tool wall_s cpu_s peak_rss_MB files_per_s
declare -A mw mr
for t in "${tools[@]}"; do
    mw[$t]=$(echo "${wall[$t]}" | median)
    mc=$(echo "${cpu[$t]}" | median)
    mr[$t]=$(echo "${rss[$t]}" | median)
    printf "%-10s %9.3f %9.3f %12.1f %14.0f\n" "$t" "${mw[$t]}" "$mc" "$(echo "${mr[$t]} / 1024" | bc -l)" \
        "$(echo "$files / ${mw[$t]}" | bc -l)"
done
echo "files=$files (medians of $runs runs, warm cache; \"pattern\" is quiltspan with \"$pattern\")"
ratio() { printf "%s=%.3f\n" "$1" "$(echo "$2 / $3" | bc -l)"; }
ratio ratio_vs_floor "${mw[quiltspan]}" "${mw[floor]}"
ratio ratio_vs_du "${mw[quiltspan]}" "${mw[du]}"
[ -n "${mw[ncdu]:-}" ] && ratio ratio_vs_ncdu "${mw[quiltspan]}" "${mw[ncdu]}"
[ -n "${mw[gdu]:-}" ] && ratio ratio_vs_gdu "${mw[quiltspan]}" "${mw[gdu]}"
ratio pattern_overhead "${mw[pattern]}" "${mw[quiltspan]}"
printf "rss_bytes_per_file=%.0f\n" "$(echo "${mr[quiltspan]} * 1024 / $files" | bc -l)"
