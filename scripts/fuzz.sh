#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for a bounded time (60 s, or
# QS_FUZZ_SECONDS) from its seed corpus. A crash, a sanitizer report, a time-out
# or a memory blow-up fails the script; the input that caused it is kept under
# build/fuzz/artifacts/. Inputs the fuzzer finds go to build/fuzz/corpus/, never
# into the source tree.
#
#   bash scripts/fuzz.sh                 every target
#   bash scripts/fuzz.sh file_mask       only the named ones
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QS_FUZZ_SECONDS:-60}
build=build/fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQS_FUZZ=ON -DQS_WARNINGS_AS_ERRORS=ON -DQS_GUI=OFF -DQS_BUILD_TESTS=OFF -DQS_BUILD_BENCH=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target qs_fuzzers

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(grep -v '^$' "$build/fuzz/fuzzers.txt")
fi

mkdir -p "$build/artifacts"
for name in "${targets[@]}"; do
    echo "== fuzz_$name: ${seconds} s =="
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        "$corpus" "fuzz/corpus/$name"
done
