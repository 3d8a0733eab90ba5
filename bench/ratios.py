#!/usr/bin/env python3
"""The issue's performance targets from one Google Benchmark JSON run:
fastest repetition of each benchmark (CPU time), ratios to its peer, per size.
Usage: ratios.py RESULT.json"""
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
best = {}
for run in runs:
    if run.get("run_type") != "iteration":
        continue
    us = run["cpu_time"] / 1000.0 if run["time_unit"] == "ns" else run["cpu_time"]
    best[run["run_name"]] = min(us, best.get(run["run_name"], us))

sizes = ["260/260", "416/416", "454/454", "800/480"]


def get(name):
    return best.get(name, float("nan"))


for size in sizes:
    print(f"== {size}")
    for bits in (24, 32):
        m = get(f"BM_Memcpy/{bits}/{size}")
        lut = get(f"BM_PeerLut/{bits}/{size}")
        mip = get(f"BM_Map/MIP_{bits}/{size}")
        amo = get(f"BM_Map/AMOLED_{bits}/{size}")
        print(f"  {bits}-bit memcpy {m:7.1f}  MIP {mip:7.1f} = {mip / m:4.1f}x memcpy (<= 6)"
              f"  AMOLED {amo:7.1f} / LUT {lut:7.1f} = {amo / lut:4.2f} (<= 0.7)")
    blur = [get(f"BM_Blur/{size}/{b}") for b in (1, 85, 170, 255)]
    box = [get(f"BM_PeerBoxFilter/{size}/{b}") for b in (1, 85, 170, 255)]
    print("  blur 1/85/170/255 " + " / ".join(f"{b:6.1f}" for b in blur) + "  box " +
          " / ".join(f"{b:6.1f}" for b in box) + "  ratio " +
          " / ".join(f"{a / b:4.2f}" for a, b in zip(blur, box)) +
          f" (<= 0.5)  slowest/fastest {max(blur) / min(blur):4.2f} (<= 1.3)")
    for bits in (24, 32):
        ours = get(f"BM_Mitchell/{bits}/{size}")
        stb = get(f"BM_PeerMitchell/{bits}/{size}")
        print(f"  Mitchell {bits}-bit {ours:7.1f} / stb {stb:7.1f} = {ours / stb:4.2f} (<= 0.2)")
    frame = get(f"BM_WholeFrame/{size}")
    peers = get(f"BM_PeerLut/24/{size}") + get(f"BM_PeerBoxFilter/{size}/255") + \
        get(f"BM_PeerMitchell/24/{size}")
    print(f"  whole frame {frame:7.1f} / peers {peers:7.1f} = {frame / peers:4.2f} (<= 0.25)")
    ours = [get(f"BM_Vision/{bits}/{size}") for bits in (24, 32)]
    cv = [get(f"BM_PeerVisionChain/{bits}/{size}") for bits in (24, 32)]
    print("  vision deutan 64 % 24 / 32-bit " + " / ".join(f"{a:7.1f}" for a in ours) + "  OpenCV chain " +
          " / ".join(f"{b:7.1f}" for b in cv) + "  ratio " + " / ".join(f"{a / b:4.2f}" for a, b in zip(ours, cv)) +
          " (<= 0.2)")
    still, noise, face = (get(f"BM_WholeFrameWithMeter/{size}/{c}") for c in (0, 1, 2))
    print(f"  whole frame with the always-on meter, captures alike / each new noise / each new"
          f" always-on frame {still:7.1f} / {noise:7.1f} / {face:7.1f} = {still / frame:4.2f} /"
          f" {noise / frame:4.2f} / {face / frame:4.2f} of without (<= 1.1)")
    plain, seen = get(f"BM_WholeFrameVision/{size}/0"), get(f"BM_WholeFrameVision/{size}/1")
    print(f"  whole frame without / with deutan 64 % {plain:7.1f} / {seen:7.1f} = {seen / plain:4.2f} (<= 1.3)")
