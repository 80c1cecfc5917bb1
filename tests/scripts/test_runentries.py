#!/usr/bin/env python3
"""The test command's runner (scripts/run-entries.py) against real processes and folders: what it
counts as the machine's other work, and what its entries leave in their temporary folders."""
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "run-entries.py")
spec = importlib.util.spec_from_file_location("run_entries", SCRIPT)
run_entries = importlib.util.module_from_spec(spec)
spec.loader.exec_module(run_entries)

# A busy loop that ends by itself once this test program is gone, whoever killed it: the loops a
# test leaves in sessions of their own, or orphaned, never outlive it.
SPIN = ("import os\n"
        f"while os.path.exists('/proc/{os.getpid()}'):\n"
        "    for _ in range(1000000): pass\n")


class Spinners:
    """Busy loops held to one core; all are stopped at the end."""

    def __init__(self, core):
        self.core = core
        self.procs = []

    def start(self, code=SPIN, **popen):
        pin = f"import os\nos.sched_setaffinity(0, {{{self.core}}})\n"
        p = subprocess.Popen([sys.executable, "-c", pin + code], **popen)
        self.procs.append(p)
        return p

    def stop(self):
        for p in self.procs:
            p.kill()
            p.wait()

    def wait_running(self, pids):
        """Until each of pids (or its one child) runs or waits to run on the core."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            procs = run_entries.processes()
            if all(self.core in procs.get(pid, (0, 0, 0, []))[3] for pid in pids):
                return procs
            time.sleep(0.05)
        raise AssertionError("the busy loops did not start")


class OtherWork(unittest.TestCase):
    def setUp(self):
        self.core = min(os.sched_getaffinity(0))
        self.spin = Spinners(self.core)
        self.addCleanup(self.spin.stop)

    def test_busy_loops_that_share_a_core_with_the_run_take_the_whole_core(self):
        # Two loops of other work and one of an entry of the run on one core: the other work gets
        # two thirds of the core only because the entry takes the rest; left alone it takes it
        # whole, so nothing of it is free.
        others = [self.spin.start(start_new_session=True) for _ in range(2)]
        entry = self.spin.start(start_new_session=True)
        self.spin.wait_running([p.pid for p in others + [entry]])
        free = run_entries.FreeCores({self.core}, root=entry.pid)
        for _ in range(3):
            free.sample({entry.pid})
            time.sleep(0.3)
        self.assertEqual(free.free(), 0.0)

    def test_the_runs_own_processes_are_never_other_work(self):
        # An entry's loop, one the entry started in a session of its own (setsid), and one left in
        # the entry's session after its parent went: all the run's. A loop beside them that is no
        # descendant of the run and in no entry's session is other work.
        loop = f"import os; os.sched_setaffinity(0, {{{self.core}}})\n" + SPIN
        entry = self.spin.start("import subprocess, sys\n"
                                f"subprocess.Popen([sys.executable, '-c', {loop!r}], start_new_session=True)\n"
                                f"subprocess.Popen(['sh', '-c', sys.executable + ' -c \"$1\" & exit 0', 'sh', {loop!r}])\n"
                                + SPIN, start_new_session=True)
        other = self.spin.start(start_new_session=True)
        deadline = time.monotonic() + 60
        while True:
            procs = run_entries.processes()
            in_entry = [pid for pid, (_, session, _, cores) in procs.items()
                        if self.core in cores and (session == entry.pid or procs[pid][0] == entry.pid)]
            if len(in_entry) >= 3 and self.core in procs.get(other.pid, (0, 0, 0, []))[3]:
                break
            self.assertLess(time.monotonic(), deadline, "the busy loops did not start")
            time.sleep(0.05)
        try:
            own = run_entries.own_pids(procs, {entry.pid}, entry.pid)
            self.assertTrue(set(in_entry) <= own)
            self.assertNotIn(other.pid, own)
            counted = run_entries.others_runnable(procs, own, {self.core})
            everything = run_entries.others_runnable(procs, set(), {self.core})
            self.assertEqual(everything - counted, len(in_entry))
        finally:
            for pid in in_entry:
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass


class Leftovers(unittest.TestCase):
    # name, shell command run as the entry, result, what the runner names as left
    CASES = [
        ("tidy", 'd=$(mktemp -d) && touch "$d/f" && rm -r "$d"', "Passed", None),
        ("file left", 'touch "$TMPDIR/kept.log"', "Leftover", "kept.log"),
        ("empty folders left", 'mkdir -p "$TMPDIR/program/AlbmSetup" "$TMPDIR/program/User"', "Leftover",
         "program/AlbmSetup"),
        ("read-only folder left", 'mkdir -p "$TMPDIR/ro/in" && touch "$TMPDIR/ro/in/f" && chmod a-w "$TMPDIR/ro/in" "$TMPDIR/ro"',
         "Leftover", "ro/in/f"),
        ("a link to a folder outside", 'ln -s "$HOME" "$TMPDIR/home"', "Leftover", "home"),
        ("a killed child's folder", 'd=$(mktemp -d); (sleep 30; rm -r "$d") & touch "$d/x"; exit 0', "Leftover", "x"),
        ("failed and left", 'touch "$TMPDIR/kept"; exit 3', "Failed", None),
    ]

    def test_each_entry_has_a_temporary_folder_of_its_own_and_what_it_leaves_there_fails_it(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        system_tmp = os.path.join(work.name, "tmp")
        os.mkdir(system_tmp)
        tests = [{"name": name, "command": ["sh", "-c", command], "properties": []}
                 for name, command, _, _ in self.CASES]
        listing = os.path.join(work.name, "listing.json")
        with open(listing, "w") as f:
            json.dump({"tests": tests}, f)
        env = dict(os.environ, TMPDIR=system_tmp)
        out = subprocess.run([sys.executable, SCRIPT, "--jobs", "3", "--listing", listing], cwd=work.name, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300).stdout
        for name, _, result, named in self.CASES:
            with self.subTest(name):
                line = next((l for l in out.splitlines() if f": {name} ." in l), "")
                self.assertIn("Passed" if result == "Passed" else "***" + result, line, out)
                if named:
                    self.assertIn(named, out)
        # The run itself leaves nothing: not the entries' folders, not its logs.
        self.assertEqual(os.listdir(system_tmp), [], out)

    def test_the_closing_line_never_says_every_entry_passed_while_one_failed(self):
        # One failure in 200 entries is 99.5 %: rounded, the line said "100% tests passed".
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        tests = [{"name": f"e{i}", "command": ["sh", "-c", "exit 1" if i == 0 else "exit 0"], "properties": []}
                 for i in range(200)]
        listing = os.path.join(work.name, "listing.json")
        with open(listing, "w") as f:
            json.dump({"tests": tests}, f)
        out = subprocess.run([sys.executable, SCRIPT, "--jobs", "8", "--listing", listing], cwd=work.name,
                             env=dict(os.environ, TMPDIR=work.name), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=300).stdout
        self.assertIn("99% tests passed, 1 tests failed out of 200", out, out)

    @unittest.skipUnless(os.path.isdir("/dev/shm"), "no shared memory folder")
    def test_what_an_entry_leaves_in_the_shared_memory_folder_is_named(self):
        # A preloaded library's segment outlives the entry that made it (the faked clock's did).
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        name = f"rz-runner-test-{os.getpid()}"
        self.addCleanup(lambda: os.path.exists(f"/dev/shm/{name}") and os.remove(f"/dev/shm/{name}"))
        listing = os.path.join(work.name, "listing.json")
        with open(listing, "w") as f:
            json.dump({"tests": [{"name": "segment", "command": ["touch", f"/dev/shm/{name}"], "properties": []}]}, f)
        out = subprocess.run([sys.executable, SCRIPT, "--jobs", "1", "--listing", listing], cwd=work.name,
                             env=dict(os.environ, TMPDIR=work.name), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=300).stdout
        self.assertIn(f"New in /dev/shm since the run began: {name}", out, out)

    def test_the_cpu_time_it_names_is_only_the_entries(self):
        # The test command execs the runner in the process that waited for the build: the
        # compilers' time, kept across the exec, was named as the entries'.
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        listing = os.path.join(work.name, "listing.json")
        with open(listing, "w") as f:
            json.dump({"tests": [{"name": "idle", "command": ["true"], "properties": []}]}, f)
        build = "import time\nt = time.process_time()\nwhile time.process_time() - t < 3: pass\n"
        shell = f'"$1" -c "$2" && exec "$1" "$3" --jobs 1 --listing "$4"'
        out = subprocess.run(["sh", "-c", shell, "sh", sys.executable, build, SCRIPT, listing], cwd=work.name,
                             env=dict(os.environ, TMPDIR=work.name), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=300).stdout
        self.assertIn("CPU time of the entries = 0 sec", out, out)


if __name__ == "__main__":
    unittest.main()
