#!/usr/bin/env bash
# Scan benchmark: scans a tree with Quiltspan's scanner, `du -s --apparent-size -B1`
# and `gdu`, warm cache, five runs each interleaved, and prints the medians of
# wall time, CPU time and peak memory, files per second and the ratios.
#   bench/scan_bench.sh [TREE]     (default: generate bench/out/tree, 1,000,000 files)
# Ends with two machine-readable lines: ratio_vs_du=R and rss_bytes_per_file=N.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${QS_BUILD:-$top/build/release}
runs=${RUNS:-5}

cmake --build "$build" --target qs_scan_tree qs_gen_tree qs_measure >/dev/null
tree=${1:-}
if [ -z "$tree" ]; then
    tree=$here/out/tree
    if [ ! -f "$here/out/tree.done" ]; then
        rm -rf "$tree"; mkdir -p "$here/out"
        echo "Generating $tree ..."
        "$build/bench/qs_gen_tree" "$tree"
        touch "$here/out/tree.done"
    fi
fi
[ -d "$tree" ] || { echo "no such folder: $tree" >&2; exit 1; }

measure() { "$build/bench/qs_measure" "$@" 2>&1 >/dev/null | tail -1; }
declare -A wall cpu rss
tools=(quiltspan du gdu)
command -v gdu >/dev/null || tools=(quiltspan du)
cmd_of() {
    case $1 in
        quiltspan) echo "$build/bench/qs_scan_tree $tree" ;;
        du) echo "du -s --apparent-size -B1 $tree" ;;
        gdu) echo "gdu -n -p -s -a $tree" ;;
    esac
}
files=$("$build/bench/qs_scan_tree" "$tree" | sed -n 's/^files=//p') # also warms the cache
du -s --apparent-size -B1 "$tree" >/dev/null
for ((i = 0; i < runs; i++)); do
    for t in "${tools[@]}"; do
        line=$(measure $(cmd_of "$t"))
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
printf "%-10s %9s %9s %12s %14s\n" tool wall_s cpu_s peak_rss_MB files_per_s
declare -A mw mr
for t in "${tools[@]}"; do
    mw[$t]=$(echo "${wall[$t]}" | median)
    mc=$(echo "${cpu[$t]}" | median)
    mr[$t]=$(echo "${rss[$t]}" | median)
    printf "%-10s %9.3f %9.3f %12.1f %14.0f\n" "$t" "${mw[$t]}" "$mc" "$(echo "${mr[$t]} / 1024" | bc -l)" \
        "$(echo "$files / ${mw[$t]}" | bc -l)"
done
echo "files=$files (medians of $runs runs, warm cache)"
[ -n "${mw[gdu]:-}" ] && printf "ratio_vs_gdu=%.3f\n" "$(echo "${mw[quiltspan]} / ${mw[gdu]}" | bc -l)"
printf "ratio_vs_du=%.3f\n" "$(echo "${mw[quiltspan]} / ${mw[du]}" | bc -l)"
printf "rss_bytes_per_file=%.0f\n" "$(echo "${mr[quiltspan]} * 1024 / $files" | bc -l)"
