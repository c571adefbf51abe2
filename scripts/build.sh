#!/usr/bin/env bash
# Configures and builds Tabvault into build/main.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TABVAULT_BUILD_DIR:-$top/build/main}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
