#!/usr/bin/env bash
# Installs what is missing, builds Quiltspan and starts it. Until the window
# exists this prints a scan summary of a folder (default: the home folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh build/release
if [ -x build/release/quiltspan ]; then
    exec build/release/quiltspan "$@"
fi
exec build/release/bench/qs_scan_tree "${1:-$HOME}"
