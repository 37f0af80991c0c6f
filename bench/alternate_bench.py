#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times scan_bench benchmarks in separate processes taken in turn, round after round, and
prints each one's median wall and processor time with its ratio to the first. On a machine
shared with other work the load moves between runs; taking the cases in turn spreads it over
all of them alike, which repetitions inside one process do not when it lasts minutes.

    bench/alternate_bench.py --tree /tmp/brask-bench/large --rounds 9 \\
        plain=build-bench/bench/scan_bench:BM_FirstScan/keep:0/cached:1 \\
        kept=build-bench/bench/scan_bench:BM_FirstScan/keep:1/cached:1

A case is NAME=BINARY:FILTER; --pin CPUS runs every process under taskset."""
import argparse
import os
import re
import statistics
import subprocess
import sys


def run_once(binary, bench_filter, tree, pin):
    command = [binary, f"--benchmark_filter={bench_filter}", "--benchmark_min_time=0.01"]
    if pin:
        command = ["taskset", "-c", pin] + command
    env = dict(os.environ, BRASK_BENCH_TREE=tree)
    out = subprocess.run(command, env=env, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith(bench_filter.split("/")[0]):
            wall = float(line.split()[1])
            cpu = re.search(r"cpu_s=([0-9.]+)", line)
            return wall, float(cpu.group(1)) if cpu else None
    sys.exit(f"{bench_filter}: no result in\n{out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tree", required=True)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--pin", default="")
    parser.add_argument("cases", nargs="+", metavar="NAME=BINARY:FILTER")
    args = parser.parse_args()
    cases = []
    for case in args.cases:
        name, rest = case.split("=", 1)
        binary, bench_filter = rest.split(":", 1)
        cases.append((name, binary, bench_filter))
    times = {name: [] for name, _, _ in cases}
    for round_number in range(args.rounds):
        turn = cases[round_number % len(cases):] + cases[:round_number % len(cases)]
        for name, binary, bench_filter in turn:
            times[name].append(run_once(binary, bench_filter, args.tree, args.pin))
    first_wall = first_cpu = None
    for name, _, _ in cases:
        walls = [wall for wall, _ in times[name]]
        cpus = [cpu for _, cpu in times[name] if cpu is not None]
        wall = statistics.median(walls)
        cpu = statistics.median(cpus) if cpus else None
        first_wall = first_wall or wall
        first_cpu = first_cpu or cpu
        text = f"{name:12} wall {wall:8.1f} ms ({wall / first_wall:.2f}x, {min(walls):.0f}-{max(walls):.0f})"
        if cpu is not None and first_cpu:
            text += f"  processor {cpu:.2f} s ({cpu / first_cpu:.2f}x)"
        print(text)


if __name__ == "__main__":
    main()
