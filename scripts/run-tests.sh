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
RZ_CONFIGURE="-DCMAKE_C_COMPILER=$TEST_CC -DCMAKE_CXX_COMPILER=$TEST_CXX -DRZ_CCACHE=OFF -DRZ_CODE_OPTIMIZATION=-O0" \
  bash scripts/build.sh
cd "$BUILD_DIR"
# The tests kill their processes, they never cut the power: a flush to the disk adds nothing they
# check, and it was half of their time. eatmydata turns the flushes into no-ops for the test run
# only (RZ_TEST_REAL_SYNC=1 keeps them); the benchmarks, run by hand, always sync.
NOSYNC=()
if [ "${RZ_TEST_REAL_SYNC:-0}" != 1 ] && command -v eatmydata >/dev/null; then NOSYNC=(eatmydata); fi
# Twice as many entries at once as the machine has free cores (many wait on the programs they
# start), at least two: the cores left idle by other work, measured over two seconds before the
# run. A machine busy with other builds runs a few entries at a time, each with room under its
# limit, rather than every core's share of them stretched past it. CTEST_PARALLEL_LEVEL sets it.
free_cores() {
  # Only the cores this run may use (taskset): their own lines of /proc/stat.
  local allowed cpus=() part lo hi c
  allowed=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)
  for part in ${allowed//,/ }; do
    lo=${part%-*}; hi=${part#*-}
    for (( c = lo; c <= hi; c++ )); do cpus+=("cpu$c"); done
  done
  local pattern="^($(IFS='|'; echo "${cpus[*]}")) "
  # cpu user nice system idle iowait irq softirq steal: busy and idle jiffies summed over them.
  local sum='{ b += $2 + $3 + $4 + $7 + $8 + $9; i += $5 + $6 } END { print b, i }'
  local a b
  read -r -a a <<< "$(grep -E "$pattern" /proc/stat | awk "$sum")"; sleep 2
  read -r -a b <<< "$(grep -E "$pattern" /proc/stat | awk "$sum")"
  local busy=$(( b[0] - a[0] )) idle=$(( b[1] - a[1] ))
  (( busy + idle > 0 )) || { echo "${#cpus[@]}"; return; }
  echo $(( (${#cpus[@]} * idle + (busy + idle) / 2) / (busy + idle) ))
}
if [ -z "${CTEST_PARALLEL_LEVEL:-}" ]; then
  free=$(free_cores)
  CTEST_PARALLEL_LEVEL=$(( free > 1 ? free * 2 : 2 ))
  echo "Running $CTEST_PARALLEL_LEVEL test entries at once ($free of $(nproc) cores free)"
fi
# The limit of an entry not measured yet (another's new suite): the measured ones have their own.
QT_QPA_PLATFORM=offscreen "${NOSYNC[@]}" ctest --output-on-failure --parallel "$CTEST_PARALLEL_LEVEL" --timeout 600
