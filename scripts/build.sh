#!/usr/bin/env bash
# scripts/build.sh [build-dir] [extra cmake arguments...]
# Installs what is missing, configures with Ninja and builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(pwd)/scripts/deps.sh"
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
