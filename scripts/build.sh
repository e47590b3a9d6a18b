#!/usr/bin/env bash
# Configures and builds Quiltspan into build/ (or the folder given as $1) with Ninja;
# a compiler warning in the project's code fails the build. More CMake settings
# may follow the folder (-DQS_WARNINGS_AS_ERRORS=OFF for a compiler that warns
# where this one does not).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_WARNINGS_AS_ERRORS=ON "$@" \
    >/dev/null
cmake --build "$dir" -j"$(nproc)"
