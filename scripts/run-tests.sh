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
# The entries run in rounds, each as many entries at once as twice the cores free when it starts
# (many wait on the programs they start), at least two: the cores this run may use (taskset) that
# other work leaves idle, measured over a second between rounds, while none of this run's entries
# runs, and no more than the CPU quota of its group leaves (a container runner's cgroup). A round
# takes the next entries by falling cost, so that its entries end close together, and never an
# entry beside another that shares its lock (an @xcb twin). On a machine that gets busier the
# rounds get smaller, each entry keeping its room under its limit; one that gets idle again runs
# more at once. CTEST_PARALLEL_LEVEL instead runs every entry in one CTest run at that number.

# The cores this process may use (taskset): cpuN names, one a line.
allowed_cpus() {
  local allowed part lo hi c
  allowed=$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)
  for part in ${allowed//,/ }; do
    lo=${part%-*}; hi=${part#*-}
    for (( c = lo; c <= hi; c++ )); do echo "cpu$c"; done
  done
}
# The folders of this process's cgroup that may hold a CPU quota, from its own up to the root of
# the hierarchy as this process sees it: "v2 <folder>" or "v1 <cpu folder> <cpuacct folder>".
# The mount point of a cgroup hierarchy: cgroup_mount cgroup2, or cgroup_mount cgroup <controller>.
cgroup_mount() {
  awk -v type="$1" -v controller="${2:-}" '{
    for (i = 1; i <= NF; i++) if ($i == "-") break
    if ($(i + 1) != type) next
    if (controller != "" && ("," $(i + 3) ",") !~ ("," controller ",")) next
    print $5; exit
  }' /proc/self/mountinfo
}
cgroup_folders() {
  local id controllers path mount acct folder
  while IFS=: read -r id controllers path; do
    if [ "$id" = 0 ] && [ -z "$controllers" ]; then
      mount=$(cgroup_mount cgroup2)
      [ -n "$mount" ] || continue
      folder=$mount${path%/}; [ -d "$folder" ] || folder=$mount  # a namespace shows its group as the root
      while :; do echo "v2 $folder"; [ "$folder" = "$mount" ] && break; folder=${folder%/*}; done
    elif [[ ",$controllers," == *,cpu,* ]]; then
      mount=$(cgroup_mount cgroup cpu)
      [ -n "$mount" ] || continue
      # The group's usage where cpuacct keeps it for the same group (mounted with cpu, most often).
      acct=$(cgroup_mount cgroup cpuacct)
      [ "$(awk -F: '(","$2",") ~ /,cpuacct,/ { print $3 }' /proc/self/cgroup)" = "$path" ] || acct=
      path=${path%/}
      folder=$mount$path; [ -d "$folder" ] || { folder=$mount; path=; }
      while :; do
        echo "v1 $folder ${acct:+$acct$path}"
        [ "$folder" = "$mount" ] && break
        folder=${folder%/*}; path=${path%/*}
      done
    fi
  done < /proc/self/cgroup
}
# The group's CPU time so far in microseconds (empty where it cannot be read).
cgroup_usage() {
  case $1 in
    v2) awk '$1 == "usage_usec" { print $2 }' "$2/cpu.stat" 2>/dev/null ;;
    v1) if [ -n "${3:-}" ] && [ -r "$3/cpuacct.usage" ]; then echo $(( $(cat "$3/cpuacct.usage") / 1000 )); fi ;;
  esac
  return 0
}
# The tightest CPU quota over the groups: "<cores, in hundredths> <kind> <folder> [<cpuacct>]",
# nothing where none is set.
cpu_quota() {
  local kind folder acct quota period tightest=""
  while read -r kind folder acct; do
    quota=; period=
    if [ "$kind" = v2 ]; then
      [ -r "$folder/cpu.max" ] && read -r quota period < "$folder/cpu.max" || continue
    else
      quota=$(cat "$folder/cpu.cfs_quota_us" 2>/dev/null) || continue
      period=$(cat "$folder/cpu.cfs_period_us" 2>/dev/null) || continue
    fi
    [[ "$quota" =~ ^[0-9]+$ && "$period" =~ ^[1-9][0-9]*$ ]] || continue  # "max", -1: none
    local hundredths=$(( quota * 100 / period ))
    if [ -z "$tightest" ] || (( hundredths < ${tightest%% *} )); then tightest="$hundredths $kind $folder $acct"; fi
  done < <(cgroup_folders)
  echo "$tightest"
}
QUOTA=$(cpu_quota)
# The cores free for this run now, measured over a second: idle ones among those it may use, and
# no more than its group's quota leaves unused.
free_cores() {
  local cpus pattern sum a b usage_a usage_b
  mapfile -t cpus < <(allowed_cpus)
  pattern="^($(IFS='|'; echo "${cpus[*]}")) "
  # cpu user nice system idle iowait irq softirq steal: busy and idle jiffies summed over them.
  sum='{ b += $2 + $3 + $4 + $7 + $8 + $9; i += $5 + $6 } END { print b, i }'
  read -r -a a <<< "$(grep -E "$pattern" /proc/stat | awk "$sum")"
  [ -n "$QUOTA" ] && usage_a=$(cgroup_usage ${QUOTA#* })
  sleep 1
  read -r -a b <<< "$(grep -E "$pattern" /proc/stat | awk "$sum")"
  [ -n "$QUOTA" ] && usage_b=$(cgroup_usage ${QUOTA#* })
  local busy=$(( b[0] - a[0] )) idle=$(( b[1] - a[1] )) free=${#cpus[@]}
  (( busy + idle > 0 )) && free=$(( (${#cpus[@]} * idle + (busy + idle) / 2) / (busy + idle) ))
  if [ -n "$QUOTA" ]; then
    # The quota's cores less what the group used of them over the second (this run's entries
    # included: none runs while it is measured).
    local left=$(( ${QUOTA%% *} ))
    [ -n "${usage_a:-}" ] && [ -n "${usage_b:-}" ] && left=$(( left - (usage_b - usage_a) / 10000 ))
    left=$(( left < 0 ? 0 : (left + 50) / 100 ))
    (( left < free )) && free=$left
  fi
  echo "$free"
}

# The run's output lists each round's entries as CTest does; a failed one is named again at the
# end, and --rerun-failed afterwards runs every failed entry of all rounds. --timeout is the limit
# of an entry not measured yet (another's new suite): the measured ones have their own.
CTEST=(ctest --output-on-failure --timeout 600)
if [ -n "${CTEST_PARALLEL_LEVEL:-}" ]; then
  QT_QPA_PLATFORM=offscreen "${NOSYNC[@]}" "${CTEST[@]}" --parallel "$CTEST_PARALLEL_LEVEL"
  exit
fi
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
ctest --show-only=json-v1 > "$listing"
# The entries by name, longest first (CTest selects by name: entries of two test programs that
# share one run in the same round, and count as that many).
names=(); declare -A count=() locks_of=() enabled=()
while IFS='|' read -r cost entry_locks disabled name; do
  if [ -z "${count[$name]:-}" ]; then names+=("$name"); count[$name]=0; locks_of[$name]=; enabled[$name]=0; fi
  count[$name]=$(( count[$name] + 1 ))
  locks_of[$name]+=" ${entry_locks//,/ }"
  [ "$disabled" = 1 ] || enabled[$name]=1
done < <(cmake -DLISTING="$listing" -P ../scripts/test-entries.cmake | sort -t'|' -k1,1nr -s)
left=("${names[@]}")
failed=()
rounds=0
total=0
for name in "${names[@]}"; do total=$(( total + count[$name] )); done
begun=0
[ -n "$QUOTA" ] && echo "CPU quota of this run's group: $(( ${QUOTA%% *} / 100 )).$(printf %02d $(( ${QUOTA%% *} % 100 ))) cores"
while (( ${#left[@]} > 0 )); do
  free=$(free_cores)
  at_once=$(( free > 1 ? free * 2 : 2 ))
  # This round's entries: the next ones by cost, skipping any whose lock another of the round
  # holds; the disabled ones (only named) with the first.
  round=(); later=(); held=" "; taken=0
  for name in "${left[@]}"; do
    if [ "${enabled[$name]}" = 0 ]; then round+=("$name"); begun=$(( begun + count[$name] )); continue; fi
    clash=0
    for lock in ${locks_of[$name]}; do [[ "$held" == *" $lock "* ]] && clash=1; done
    if (( clash == 0 && (taken == 0 || taken + count[$name] <= at_once) )); then
      round+=("$name")
      taken=$(( taken + count[$name] )); begun=$(( begun + count[$name] ))
      for lock in ${locks_of[$name]}; do held+="$lock "; done
    else
      later+=("$name")
    fi
  done
  left=("${later[@]}")
  rounds=$(( rounds + 1 ))
  echo "Round $rounds: $taken entries, $at_once at once ($free of $(nproc) cores free); $begun of $total begun"
  # The names as CTest's regular expression: each whole, its special characters taken as such.
  regex="^($(printf '%s\n' "${round[@]}" | sed 's/[][\.*^$+?(){}|/]/\\&/g' | paste -sd'|'))\$"
  rm -f Testing/Temporary/LastTestsFailed.log
  QT_QPA_PLATFORM=offscreen "${NOSYNC[@]}" "${CTEST[@]}" --parallel "$at_once" -R "$regex" || true
  if [ -f Testing/Temporary/LastTestsFailed.log ]; then
    mapfile -t -O "${#failed[@]}" failed < Testing/Temporary/LastTestsFailed.log  # number:name
  fi
done
# Every round's failures, for --rerun-failed.
if (( ${#failed[@]} > 0 )); then
  printf '%s\n' "${failed[@]}" > Testing/Temporary/LastTestsFailed.log
  echo "${#failed[@]} of $total entries failed in $rounds rounds:"
  printf '  %s\n' "${failed[@]#*:}"
  exit 1
fi
echo "All $total entries passed in $rounds rounds"
