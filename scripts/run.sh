#!/usr/bin/env bash
# Installs what is missing, builds Quiltspan and starts its window, which
# needs a display (a desktop session, or Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh build/release
exec build/release/quiltspan "$@"
