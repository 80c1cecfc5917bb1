#!/usr/bin/env python3
"""Runs the CTest entries of the build folder it is started in, as many at once as the machine
lets, while the run goes on.

Twice as many entries run at once as the cores this run may use (taskset) that other work leaves
free (many entries wait on the programs they start), at least two, and no more than a CPU quota of
the run's group (cgroup v2 cpu.max or v1 cfs quota, from its own group up) leaves. The free cores
are the run's cores less the threads of other processes that run or wait to run on them, counted
every second over the last few seconds: a machine that gets busy runs fewer at once (a running
entry is never stopped for it), one that gets idle more.
Entries start by falling cost, never beside another that shares a lock (an @xcb twin), and each is
stopped at its own limit (TIMEOUT). The seconds each took go into CTest's own files
(Testing/Temporary/CTestCostData.txt, LastTestsFailed.log), so `ctest --rerun-failed` and
scripts/measure-test-costs.sh work on the run as on one of CTest's own.

Usage: run-entries.py [--jobs N] [--timeout S] [--listing FILE]
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HZ = os.sysconf("SC_CLK_TCK")


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--jobs", type=int, default=0, help="entries at once, fixed (0: follow the free cores)")
    p.add_argument("--timeout", type=float, default=600, help="limit of an entry that has none of its own")
    p.add_argument("--listing", help="`ctest --show-only=json-v1` output (default: asked of ctest)")
    return p.parse_args()


class Entry:
    def __init__(self, number, test):
        self.number = number
        self.name = test["name"]
        self.command = test.get("command") or []
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        self.cost = float(props.get("COST", 0) or 0)
        self.timeout = float(props.get("TIMEOUT", 0) or 0)
        self.env = list(props.get("ENVIRONMENT", []) or [])
        self.cwd = props.get("WORKING_DIRECTORY") or os.getcwd()
        self.locks = set(props.get("RESOURCE_LOCK", []) or [])
        self.disabled = bool(props.get("DISABLED", False))
        self.proc = None
        self.log = None
        self.tmp = None
        self.started = 0.0


def read_costs(path):
    """CTest's measured averages: name -> (runs, seconds)."""
    costs = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("---"):
                    break
                parts = line.split()
                if len(parts) == 3:
                    costs[parts[0]] = (int(parts[1]), float(parts[2]))
    except (OSError, ValueError):
        pass
    return costs


def remove_tree(path):
    """Removes a folder whatever its entries' modes (a test may leave a folder read-only)."""
    def writable_again(func, failed, _exc):
        try:
            os.chmod(os.path.dirname(failed), 0o700)
            if os.path.isdir(failed) and not os.path.islink(failed):
                os.chmod(failed, 0o700)
            func(failed)
        except OSError:
            pass
    if os.path.isdir(path):
        shutil.rmtree(path, onerror=writable_again)
        shutil.rmtree(path, ignore_errors=True)


def left_in(folder, most=10):
    """What lies in a folder, below the folders that hold nothing but folders too: "a/b/file"."""
    found = []
    for top, dirs, files in os.walk(folder):
        rel = os.path.relpath(top, folder)
        # A link is named as it stands, never followed.
        links = [d for d in dirs if os.path.islink(os.path.join(top, d))]
        empty = [d for d in dirs if d not in links and not os.listdir(os.path.join(top, d))]
        for name in sorted(files + links + empty):
            found.append(os.path.normpath(os.path.join(rel, name)))
    return sorted(found)[:most], len(found)


def write_costs(path, costs, failed):
    tmp = path + ".part"
    with open(tmp, "w", encoding="utf-8") as f:
        for name, (runs, secs) in costs.items():
            f.write(f"{name} {runs} {secs:.6g}\n")
        f.write("---\n")
        for name in failed:
            f.write(name + "\n")
    os.replace(tmp, path)


# --- What the machine has free -------------------------------------------------------------------

def processes():
    """Every process now: pid -> (ppid, session, utime+stime+cutime+cstime, [core of each thread that
    runs or waits to run])."""
    out = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                data = f.read()
        except OSError:
            continue
        # Counted from the state, field 3: ppid(4) session(6) utime(14)..cstime(17) num_threads(20)
        # processor(39).
        fields = data[data.rfind(b")") + 2:].split()
        if int(fields[17]) == 1:
            cores = [int(fields[36])] if fields[0] == b"R" else []
        else:
            cores = []
            try:
                tids = os.listdir(f"/proc/{pid}/task")
            except OSError:
                tids = []
            for tid in tids:
                try:
                    with open(f"/proc/{pid}/task/{tid}/stat", "rb") as f:
                        t = f.read()
                except OSError:
                    continue
                tf = t[t.rfind(b")") + 2:].split()
                if tf[0] == b"R":
                    cores.append(int(tf[36]))
        out[int(pid)] = (int(fields[1]), int(fields[3]),
                         int(fields[11]) + int(fields[12]) + int(fields[13]) + int(fields[14]), cores)
    return out


def own_pids(procs, sessions, root):
    """The run's processes: root and what descends from it (also in a session of its own), and
    whatever stays in an entry's session after its parent went."""
    children = {}
    for pid, (ppid, _, _, _) in procs.items():
        children.setdefault(ppid, []).append(pid)
    own, todo = set(), [root]
    while todo:
        pid = todo.pop()
        if pid not in own:
            own.add(pid)
            todo.extend(children.get(pid, ()))
    own.update(pid for pid, (_, session, _, _) in procs.items() if session in sessions)
    return own


def others_runnable(procs, own, cpus):
    """Threads of other processes that run or wait to run on the given cores: the cores the
    machine's other work takes, whatever share of them it gets beside the run's entries."""
    return sum(sum(1 for c in cores if c in cpus) for pid, (_, _, _, cores) in procs.items() if pid not in own)


def own_jiffies(procs, sessions):
    """CPU time of the run so far: itself, the entries it reaped and every live process of the
    entries' sessions (each entry starts a session of its own; a process's reaped children are in
    its own figures)."""
    t = os.times()
    total = (t.user + t.system + t.children_user + t.children_system) * HZ
    return total + sum(j for _, session, j, _ in procs.values() if session in sessions)


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def mount_of(kind, controller=None):
    try:
        with open("/proc/self/mountinfo") as f:
            for line in f:
                left, _, right = line.partition(" - ")
                fields, rest = left.split(), right.split()
                if rest[0] != kind:
                    continue
                if controller and controller not in rest[2].split(","):
                    continue
                return fields[4]
    except OSError:
        pass
    return None


def cpu_quota():
    """The tightest CPU quota from the run's group up: (cores, usage reader) or None."""
    best = None
    try:
        lines = read_text("/proc/self/cgroup").splitlines()
    except OSError:
        return None
    for line in lines:
        _, controllers, path = line.split(":", 2)
        ctl = controllers.split(",")
        if controllers == "":
            mount, files = mount_of("cgroup2"), None
        elif "cpu" in ctl:
            mount, files = mount_of("cgroup", "cpu"), None
        else:
            continue
        if not mount:
            continue
        folder = os.path.normpath(mount + path)
        if not os.path.isdir(folder):
            folder = mount  # a namespace shows its own group as the root
        while True:
            cores = None
            try:
                if controllers == "":
                    quota, period = read_text(os.path.join(folder, "cpu.max")).split()
                    if quota != "max":
                        cores = int(quota) / int(period)
                    usage = (lambda d: lambda: next(int(l.split()[1]) for l in read_text(os.path.join(d, "cpu.stat")).splitlines()
                                                      if l.startswith("usage_usec")) / 1e6)(folder)
                else:
                    quota = int(read_text(os.path.join(folder, "cpu.cfs_quota_us")))
                    period = int(read_text(os.path.join(folder, "cpu.cfs_period_us")))
                    if quota > 0 and period > 0:
                        cores = quota / period
                    acct = folder.replace(mount, mount_of("cgroup", "cpuacct") or mount, 1)
                    usage = (lambda d: lambda: int(read_text(os.path.join(d, "cpuacct.usage"))) / 1e9)(acct)
            except (OSError, ValueError, StopIteration):
                cores = None
            if cores is not None and (best is None or cores < best[0]):
                best = (cores, usage)
            if os.path.normpath(folder) == os.path.normpath(mount):
                break
            folder = os.path.dirname(folder)
    return best


class FreeCores:
    """Cores other work leaves this run, over the last few seconds: the run's cores less the
    threads of other processes that run or wait to run on them. Not the CPU time other work got:
    on a machine the run's entries fill, other work gets only a share of what it would take, and
    counting that share as its due would start more entries than the cores can hold."""

    WINDOW = 5  # samples (seconds) a figure is taken over

    def __init__(self, cpus, root=None):
        self.cpus = set(cpus)
        self.root = os.getpid() if root is None else root
        self.quota = cpu_quota()
        self.samples = []

    def sample(self, sessions):
        procs = processes()
        others = others_runnable(procs, own_pids(procs, sessions, self.root), self.cpus)
        usage = own = None
        if self.quota:
            try:
                usage = self.quota[1]()
                own = own_jiffies(procs, sessions)
            except (OSError, ValueError, StopIteration):
                usage = None
        self.samples.append((time.monotonic(), others, own, usage))
        del self.samples[:-self.WINDOW]

    def free(self):
        if not self.samples:
            return float(len(self.cpus))
        other = sum(s[1] for s in self.samples) / len(self.samples)
        free = max(0.0, len(self.cpus) - other)
        if self.quota and len(self.samples) >= 2:
            (t0, _, o0, u0), (t1, _, o1, u1) = self.samples[0], self.samples[-1]
            left = self.quota[0]
            if u0 is not None and u1 is not None:
                left -= max(0.0, (u1 - u0) - max(0.0, (o1 - o0) / HZ)) / max(t1 - t0, 1e-3)
            free = min(free, max(0.0, left))
        return free


# --- The run -------------------------------------------------------------------------------------

def main():
    args = parse_args()
    if args.listing:
        listing = json.load(open(args.listing, encoding="utf-8"))
    else:
        listing = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], check=True,
                                            stdout=subprocess.PIPE).stdout)
    entries = [Entry(n + 1, t) for n, t in enumerate(listing.get("tests", []))]
    os.makedirs("Testing/Temporary", exist_ok=True)
    cost_file = "Testing/Temporary/CTestCostData.txt"
    costs = read_costs(cost_file)
    for e in entries:  # what this folder measured last goes first, else the listed figure
        if e.name in costs:
            e.cost = costs[e.name][1]
    disabled = [e for e in entries if e.disabled]
    waiting = sorted((e for e in entries if not e.disabled), key=lambda e: -e.cost)
    total = len(entries)
    cpus = os.sched_getaffinity(0)
    free_cores = FreeCores(cpus)
    if free_cores.quota:
        print(f"CPU quota of this run's group: {free_cores.quota[0]:.2f} cores", flush=True)
    running, held, failed, passed = [], set(), [], 0
    done = 0
    width = max((len(e.name) for e in entries), default=10) + 4
    begun = time.monotonic()
    # The test command execs this script after the build in the same process, whose children's
    # time (the compilers') it keeps: only what is added from here on is the entries'.
    before = os.times()
    at_once_said = None
    # Each entry's temporary folder (its TMPDIR): what an entry leaves there is named and fails it,
    # and the folder goes when it ends, so a run leaves nothing behind. Its name is short: the
    # sockets the tests and programs make below it have a path of at most 107 bytes.
    system_tmp = tempfile.gettempdir()
    # The shared memory folder is a temporary folder of the whole machine too (a preloaded
    # library's segments, a semaphore's name): what the entries leave there is named at the end.
    shared_tmps = [d for d in (system_tmp, "/dev/shm") if os.path.isdir(d)]
    in_shared_tmps = {d: set(os.listdir(d)) for d in shared_tmps}
    logdir = tempfile.mkdtemp(prefix="run-entries-")
    # The sample albums the tests make, made once in the run and copied by the other entries.
    sample_cache = os.path.join(logdir, "sample-albums")
    os.mkdir(sample_cache)

    def stop_all(signum, _frame):
        for e in running:
            try:
                os.killpg(e.proc.pid, signal.SIGKILL)
                e.proc.wait()
            except OSError:
                pass
            remove_tree(e.tmp)
        remove_tree(logdir)
        sys.exit(128 + signum)

    signal.signal(signal.SIGINT, stop_all)
    signal.signal(signal.SIGTERM, stop_all)

    def start(e):
        env = dict(os.environ)
        for item in e.env:
            k, _, v = item.partition("=")
            env[k] = v
        e.tmp = tempfile.mkdtemp(prefix="rz", dir=system_tmp)
        # Passable, not readable, by other users: a test that runs a program as another user (the
        # print server's filters, the input method's user) gives it a folder in here.
        os.chmod(e.tmp, 0o711)
        env["TMPDIR"] = e.tmp
        env.setdefault("RZ_TEST_SAMPLE_CACHE", sample_cache)
        e.log = open(os.path.join(logdir, f"{e.number}.log"), "w+b")
        e.started = time.monotonic()
        try:
            e.proc = subprocess.Popen(e.command, cwd=e.cwd, env=env, stdin=subprocess.DEVNULL,
                                      stdout=e.log, stderr=subprocess.STDOUT, start_new_session=True)
        except OSError as err:
            e.log.write(f"Could not start {e.command}: {err}\n".encode())
            e.proc = None
        held.update(e.locks)
        running.append(e)
        print(f"      Start {e.number:>3}: {e.name}", flush=True)

    def finish(e, result):
        nonlocal done, passed
        done += 1
        secs = time.monotonic() - e.started
        running.remove(e)
        held.difference_update(e.locks)
        left, count = left_in(e.tmp)
        remove_tree(e.tmp)
        if left and result == "Passed":
            result = "Leftover"
            e.log.seek(0, os.SEEK_END)
            e.log.write(f"The entry left {count} item(s) in its temporary folder: {', '.join(left)}"
                        f"{', ...' if count > len(left) else ''}\n".encode())
        ok = result == "Passed"
        dots = "." * max(3, width - len(e.name))
        print(f"{done:>3}/{total} Test #{e.number:>3}: {e.name} {dots} {'  Passed' if ok else '***' + result}"
              f" {secs:8.2f} sec", flush=True)
        if ok:
            passed += 1
        else:
            failed.append(e)
            e.log.seek(0)
            sys.stdout.write(e.log.read().decode("utf-8", "replace"))
            sys.stdout.flush()
        e.log.close()
        runs, avg = costs.get(e.name, (0, 0.0))
        costs[e.name] = (runs + 1, (avg * runs + secs) / (runs + 1))

    # The machine as it is before the first entry.
    free_cores.sample(set())
    time.sleep(2)
    while waiting or running:
        sessions = {e.proc.pid for e in running if e.proc}
        free_cores.sample(sessions)
        if args.jobs > 0:
            at_once = args.jobs
        else:
            free = free_cores.free()
            at_once = max(2, int(2 * free + 0.5))
            if at_once_said is None or abs(at_once - at_once_said) >= 2:
                print(f"-- {at_once} entries at once ({free:.1f} of {len(cpus)} cores free); "
                      f"{done} of {total} done", flush=True)
                at_once_said = at_once
        # Start what fits: the costliest whose locks nobody running holds.
        while len(running) < at_once:
            nxt = next((e for e in waiting if not (e.locks & held)), None)
            if nxt is None:
                break
            waiting.remove(nxt)
            start(nxt)
        # Wait up to a second for an entry to end, then look again.
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            ended = False
            for e in list(running):
                if e.proc is None:
                    finish(e, "Failed")
                    ended = True
                    continue
                # Looked at without reaping it, so that its group is still its own to stop.
                try:
                    exited = os.waitid(os.P_PID, e.proc.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None
                except ChildProcessError:
                    exited = True
                limit = e.timeout or args.timeout
                if not exited and time.monotonic() - e.started > limit:
                    try:
                        os.killpg(e.proc.pid, signal.SIGKILL)
                    except OSError:
                        pass
                    e.proc.wait()
                    finish(e, "Timeout")
                    ended = True
                elif exited:
                    # What the entry left running in its group goes with it.
                    try:
                        os.killpg(e.proc.pid, signal.SIGKILL)
                    except OSError:
                        pass
                    rc = e.proc.wait()
                    finish(e, "Passed" if rc == 0 else ("Exception" if rc < 0 else "Failed"))
                    ended = True
            if ended:
                break
            time.sleep(0.05)

    write_costs(cost_file, costs, [e.name for e in failed])
    with open("Testing/Temporary/LastTestsFailed.log", "w", encoding="utf-8") as f:
        for e in sorted(failed, key=lambda e: e.number):
            f.write(f"{e.number}:{e.name}\n")
    remove_tree(logdir)
    for d in shared_tmps:
        new_in_tmp = sorted(set(os.listdir(d)) - in_shared_tmps[d])
        if new_in_tmp:
            # Made by a program that does not follow TMPDIR, or by other work on the machine.
            print(f"New in {d} since the run began: {', '.join(new_in_tmp[:20])}"
                  f"{', ...' if len(new_in_tmp) > 20 else ''}")
    elapsed = time.monotonic() - begun
    run = total - len(disabled)
    # Floored, as CTest says it: one failure in many never reads as 100 %.
    pct = (100 * passed) // run if run else 100
    print(f"\n{pct}% tests passed, {len(failed)} tests failed out of {run}\n")
    if disabled:
        print("The following tests did not run:")
        for e in disabled:
            print(f"\t{e.number:>3} - {e.name} (Disabled)")
    if failed:
        print("The following tests FAILED:")
        for e in sorted(failed, key=lambda e: e.number):
            print(f"\t{e.number:>3} - {e.name}")
    print(f"Total Test time (real) = {elapsed:.2f} sec")
    # What the entries cost the machine, whatever ran beside them (the processes they left to
    # others to reap are not in it): the time a run takes on fewer cores follows from it.
    t = os.times()
    cpu = max(0.0, t.children_user + t.children_system - before.children_user - before.children_system)
    print(f"CPU time of the entries = {cpu:.0f} sec")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
