#!/usr/bin/env python3
"""Prints the fastest repetition (CPU time, microseconds) of every benchmark
in Google Benchmark JSON output: fastest.py RESULT.json [FILTER]."""
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
wanted = sys.argv[2] if len(sys.argv) > 2 else ""
fastest = {}
for run in runs:
    if run.get("run_type") != "iteration" or wanted not in run["run_name"]:
        continue
    us = run["cpu_time"] / 1000.0 if run["time_unit"] == "ns" else run["cpu_time"]
    fastest[run["run_name"]] = min(us, fastest.get(run["run_name"], us))
for name, us in fastest.items():
    print(f"{name:45s} {us:9.1f}")
