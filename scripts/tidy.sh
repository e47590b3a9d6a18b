#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy (likely bugs, unused code,
# function size) over every source file of src/, with the compile commands of
# a configured build (build/release, or the folder given), and fails on any
# finding. The build must have run once, for the generated Qt headers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
command -v clang-tidy >/dev/null || { echo "clang-tidy is missing" >&2; exit 1; }
if [ ! -f "$build/compile_commands.json" ]; then
    echo "$build/compile_commands.json is missing: configure and build there first" >&2
    exit 1
fi
status=0
git ls-files 'src/*.cpp' | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet 2>/dev/null ||
    status=$?
if [ "$status" -ne 0 ]; then
    echo "clang-tidy: findings above (checks and reasons in .clang-tidy)" >&2
    exit 1
fi
echo "clang-tidy: no findings in src/"
