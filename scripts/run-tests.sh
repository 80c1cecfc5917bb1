#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Built apart from the start command's build/: the code unoptimized (-O0) compiles faster and is
# tested the same way (see RZ_CODE_OPTIMIZATION in CMakeLists.txt).
export BUILD_DIR=${BUILD_DIR:-build-tests}
# clang: it compiles the tests in less than half of GCC's time, and the test run is mostly its
# build. The programs users start stay GCC's; the sanitizer runs use clang too. No compiler cache:
# a clean build only pays its extra preprocessing.
TEST_CXX=clang++; TEST_CC=clang
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*$TEST_CXX" "$BUILD_DIR/CMakeCache.txt"; then
  rm -rf "$BUILD_DIR"  # made with another compiler by an earlier version of this script
fi
# Each library folder compiles as one batch here (the start command's build takes batches of 16,
# which keep 8 cores busy at -O2): a folder's headers are parsed once, about 30 % less compile work
# for the libraries at -O0, and a name two files of a folder both keep to themselves fails the
# build at once instead of when a new file moves the batches.
RZ_CONFIGURE="-DCMAKE_C_COMPILER=$TEST_CC -DCMAKE_CXX_COMPILER=$TEST_CXX -DRZ_CCACHE=OFF -DRZ_CODE_OPTIMIZATION=-O0 -DRZ_UNITY_BATCH_SIZE=0" \
  bash scripts/build.sh
cd "$BUILD_DIR"
# The tests kill their processes, they never cut the power: a flush to the disk adds nothing they
# check, and it was half of their time. eatmydata turns the flushes into no-ops for the test run
# only (RZ_TEST_REAL_SYNC=1 keeps them); the benchmarks, run by hand, always sync.
NOSYNC=()
if [ "${RZ_TEST_REAL_SYNC:-0}" != 1 ] && command -v eatmydata >/dev/null; then NOSYNC=(eatmydata); fi
# Twice as many entries at once as the cores this run may use (taskset) that other work leaves
# free (many entries wait on the programs they start), at least two, and no more than a CPU quota
# of the run's group leaves (a container runner's cgroup): the threads of other work that run or
# wait to run are counted every second while the run goes on, so a machine that gets busy runs
# fewer at once and one that gets idle more (scripts/run-entries.py). Each entry has a temporary
# folder of its own, and what it leaves there fails it. CTEST_PARALLEL_LEVEL instead runs every entry in
# one CTest run at that number. --timeout is the limit of an entry not measured yet (another's
# new suite): the measured ones have their own.
if [ -n "${CTEST_PARALLEL_LEVEL:-}" ]; then
  exec env QT_QPA_PLATFORM=offscreen "${NOSYNC[@]}" ctest --output-on-failure --parallel "$CTEST_PARALLEL_LEVEL" --timeout 600
fi
QT_QPA_PLATFORM=offscreen exec "${NOSYNC[@]}" python3 ../scripts/run-entries.py --timeout 600
