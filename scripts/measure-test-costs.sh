#!/usr/bin/env bash
# Writes cmake/SuiteCosts.cmake from the seconds CTest measured in the last full test run of a
# build folder (default build-tests): each suite's entry (the parts of a cut suite added up) and
# its @xcb twin. Run the whole test command first, on an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
data="${1:-build-tests}/Testing/Temporary/CTestCostData.txt"
[ -f "$data" ] || { echo "no measurements in $data: run the tests there first" >&2; exit 1; }
out=cmake/SuiteCosts.cmake
python3 - "$data" "$out" <<'PY'
import math, re, sys
data, out = sys.argv[1], sys.argv[2]
# CTest's running average of each entry (an entry may be listed more than once: the last counts).
entries = {}
for line in open(data, encoding="utf-8"):
    if line.startswith("---"):
        break
    parts = line.split()
    if len(parts) == 3:
        entries[parts[0]] = float(parts[2])
# "Suite#2@xcb" is a part of "Suite@xcb": a cut suite costs what its parts cost together, and an
# entry of the suite from before it was cut no longer counts.
costs, cut = {}, set()
for name, cost in entries.items():
    m = re.fullmatch(r"(.*)#[0-9]+(@xcb)?", name)
    if m:
        whole = m.group(1) + (m.group(2) or "")
        if whole not in cut:
            cut.add(whole)
            costs[whole] = 0.0
        costs[whole] += cost
    elif name not in cut:
        costs[name] = cost
text = open(out, encoding="utf-8").read()
head = text[: text.index("set(RZ_SUITE_COSTS")]
items = sorted(((n, max(1, math.ceil(c))) for n, c in costs.items()), key=lambda x: (-x[1], x[0]))
lines, line = [], " "
for n, c in items:
    entry = f" {n} {c}"
    if len(line) + len(entry) > 100:
        lines.append(line)
        line = " "
    line += entry
lines.append(line)
tail = text[text.index(")", text.index("set(RZ_SUITE_COSTS")) + 1 :]
open(out, "w", encoding="utf-8").write(head + "set(RZ_SUITE_COSTS\n" + "\n".join(lines) + ")" + tail)
print(f"{len(items)} entries measured into {out}")
PY
