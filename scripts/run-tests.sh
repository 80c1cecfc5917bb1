#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
# The tests kill their processes, they never cut the power: a flush to the disk adds nothing they
# check, and it was half of their time. eatmydata turns the flushes into no-ops for the test run
# only (RZ_TEST_REAL_SYNC=1 keeps them); the benchmarks, run by hand, always sync.
NOSYNC=()
if [ "${RZ_TEST_REAL_SYNC:-0}" != 1 ] && command -v eatmydata >/dev/null; then NOSYNC=(eatmydata); fi
# Twice as many tests as cores: many wait on the programs they start.
QT_QPA_PLATFORM=offscreen "${NOSYNC[@]}" ctest --output-on-failure --parallel "$(( $(nproc) * 2 ))" --timeout 300
