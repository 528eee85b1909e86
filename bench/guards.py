#!/usr/bin/env python3
"""Measures the three performance guards of the quiz, each in one run beside its floor.

Usage: bench/guards.py   (RUNS, default 21, sets the runs of each measurement)

1. A whole one-quiz session on the shipped bank, in CPU time (user + system), against
   the floor program that only reads, parses and builds the records (quillomere_floor):
   at most 1.5x.
2. The later cycle at 100,000 questions (BM_LaterCycle) against the warm floor in the
   same process (BM_Floor), in CPU time: at most 1.2x.
3. Peak resident memory of a one-quiz session on 100,000 questions against the size of
   the bank file: at most 2.5x.

Runs of the program and of its floor alternate, so that the load of a shared machine
falls on both alike; the figures are medians. Exits with 1 when a guard does not hold.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
RUNS = int(os.environ.get("RUNS", "21"))
ONE_QUIZ = b"1\n1\n2\n3\n4\n1\nn\n"
GUARDS = {"session": 1.5, "later cycle": 1.2, "memory": 2.5}


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DQUILLOMERE_BUILD_TESTS=OFF", "-DQUILLOMERE_BUILD_BENCHMARKS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "quillomere", "quillomere_bench",
                    "quillomere_floor", "quillomere_make_bank"], check=True, stdout=subprocess.DEVNULL)


def run(command, folder, stdin=b""):
    """CPU seconds and peak resident kilobytes of one run, read from wait4."""
    with tempfile.TemporaryFile() as source:
        source.write(stdin)
        source.seek(0)
        process = subprocess.Popen(command, cwd=folder, stdin=source, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed")
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def session_folder(work, name, bank):
    """A folder that holds `bank` as the program's bank, and where its progress file goes."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    shutil.copy(bank, os.path.join(folder, "new_questions.json"))
    return folder


def whole_session(work):
    folder = session_folder(work, "shipped", os.path.join(ROOT, "data", "new_questions.json"))
    program = [os.path.join(BUILD, "src", "quillomere")]
    floor = [os.path.join(BUILD, "bench", "quillomere_floor"), "new_questions.json"]
    times = {"program": [], "floor": []}
    for n in range(RUNS + 3):
        shutil.rmtree(os.path.join(folder, "Quillomere"), ignore_errors=True)
        session = run(program, folder, ONE_QUIZ)[0]
        reading = run(floor, folder)[0]
        if n >= 3:  # the first runs only warm the caches
            times["program"].append(session)
            times["floor"].append(reading)
    return statistics.median(times["program"]), statistics.median(times["floor"])


def later_cycle():
    output = subprocess.run(
        [os.path.join(BUILD, "bench", "quillomere_bench"), "--benchmark_filter=BM_(Floor|LaterCycle)/100000$",
         f"--benchmark_repetitions={RUNS}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    medians = {b["run_name"].split("/")[0]: b["cpu_time"] for b in json.loads(output)["benchmarks"]
               if b.get("aggregate_name") == "median"}
    return medians["BM_LaterCycle"], medians["BM_Floor"]


def peak_memory(work):
    bank = os.path.join(work, "generated-100000.json")
    subprocess.run([os.path.join(BUILD, "bench", "quillomere_make_bank"), "100000", bank], check=True)
    folder = session_folder(work, "generated", bank)
    program = [os.path.join(BUILD, "src", "quillomere")]
    peaks = []
    for _ in range(5):
        shutil.rmtree(os.path.join(folder, "Quillomere"), ignore_errors=True)
        peaks.append(run(program, folder, ONE_QUIZ)[1] * 1024)
    return statistics.median(peaks), os.path.getsize(bank)


def main():
    build()
    with tempfile.TemporaryDirectory() as work:
        session, session_floor = whole_session(work)
        later, later_floor = later_cycle()
        peak, size = peak_memory(work)
    rows = [
        ("session", "one-quiz session, shipped bank (CPU)", session * 1e3, session_floor * 1e3, "ms"),
        ("later cycle", "later cycle, 100,000 questions (CPU)", later, later_floor, "ms"),
        ("memory", "peak memory, 100,000 questions / file", peak / 1e6, size / 1e6, "MB"),
    ]
    held = True
    print(f"{'guard':<40} {'program':>12} {'floor':>12} {'ratio':>7} {'limit':>6}")
    for key, label, value, floor, unit in rows:
        ratio = value / floor
        ok = ratio <= GUARDS[key]
        held &= ok
        print(f"{label:<40} {value:>9.2f} {unit} {floor:>9.2f} {unit} {ratio:>6.2f}x {GUARDS[key]:>5.1f}x"
              f"{'' if ok else '  NOT HELD'}")
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
