#!/usr/bin/env bash
# Comparison benchmark: two saved scans of a generated 1,000,000-file tree
# (100,000 folders) that differ in 5% of their files, written once under
# bench/out/. RUNS (default 5) rounds, interleaved: the comparison in one
# process with the time of each step (bench/compare/compare_bench.cpp), then
# "quiltspan --compare OLD NEW --report" against a program that only reads the
# two files. Prints medians, and what the report costs beyond reading both
# files per round (min-max).
#   bench/compare_bench.sh
# Ends with the machine-readable lines compare_s=S (the matching alone, in
# process) and beyond_reading_s=S (the report's wall time less reading both).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${QS_BUILD:-$top/build/release}
runs=${RUNS:-5}
tool=$build/bench/compare/qs_compare_bench

cmake --build "$build" --target qs_compare_bench qs_measure quiltspan >/dev/null
old=$here/out/compare-old.json
new=$here/out/compare-new.json
if [ ! -f "$new" ]; then
    mkdir -p "$here/out"
    echo "Generating $old and $new ..."
    "$tool" gen "$old" "$new"
fi

field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p"; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() { "$build/bench/qs_measure" "$@" 2>&1 >/dev/null | tail -1; }
declare -A t
beyond=()
"$tool" read "$old" "$new" >/dev/null # warm the cache
for ((i = 0; i < runs; i++)); do
    r=$("$tool" run "$old" "$new")
    for k in read_old_s read_new_s compare_s report_s tree_mb compare_mb extra_peak_mb; do
        t[$k]+="$(field $k <<<"$r") "
    done
    changed=$(field changed_files <<<"$r"); folders=$(field folders <<<"$r")
    read_line=$(measure "$tool" read "$old" "$new")
    report_line=$(measure "$build/quiltspan" --compare "$old" "$new" --report)
    rw=$(field wall <<<"$read_line"); pw=$(field wall <<<"$report_line")
    t[read_wall]+="$rw "; t[report_wall]+="$pw "
    t[read_rss]+="$(field max_rss_kb <<<"$read_line") "
    t[report_rss]+="$(field max_rss_kb <<<"$report_line") "
    beyond+=("$(awk -v a="$pw" -v b="$rw" 'BEGIN {printf "%.3f", a - b}')")
done
echo "old=$old ($(stat -c %s "$old") bytes) new=$new changed_files=$changed folder_records=$folders"
printf "%-44s %8s\n" step median
printf "%-44s %8.3f\n" "read OLD (s)" "$(echo "${t[read_old_s]}" | median)"
printf "%-44s %8.3f\n" "read NEW (s)" "$(echo "${t[read_new_s]}" | median)"
printf "%-44s %8.3f\n" "compare (s)" "$(echo "${t[compare_s]}" | median)"
printf "%-44s %8.3f\n" "text report (s)" "$(echo "${t[report_s]}" | median)"
printf "%-44s %8.1f\n" "both trees (MB)" "$(echo "${t[tree_mb]}" | median)"
printf "%-44s %8.1f\n" "the comparison (MB)" "$(echo "${t[compare_mb]}" | median)"
printf "%-44s %8.1f\n" "compare's peak above trees + comparison (MB)" "$(echo "${t[extra_peak_mb]}" | median)"
printf "%-44s %8.3f\n" "program: read both (s)" "$(echo "${t[read_wall]}" | median)"
printf "%-44s %8.3f\n" "program: quiltspan --compare --report (s)" "$(echo "${t[report_wall]}" | median)"
printf "%-44s %8.0f\n" "program: read both, peak (KB)" "$(echo "${t[read_rss]}" | median)"
printf "%-44s %8.0f\n" "program: --report, peak (KB)" "$(echo "${t[report_rss]}" | median)"
sorted=$(printf "%s\n" "${beyond[@]}" | sort -g)
echo "beyond reading per round: $(echo "$sorted" | head -1) to $(echo "$sorted" | tail -1) s"
echo "compare_s=$(echo "${t[compare_s]}" | median)"
echo "beyond_reading_s=$(printf "%s " "${beyond[@]}" | median)"
