#!/usr/bin/env bash
# scripts/build.sh [--tests] [build-dir] [extra cmake arguments...]
# Installs what is missing, configures with Ninja and builds the programs,
# libraries, boot files and samples; with --tests also the tests that ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(all)
if [ "${1:-}" = "--tests" ]; then
    targets+=(tarvo_tests)
    shift
fi
"$(pwd)/scripts/deps.sh"
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
