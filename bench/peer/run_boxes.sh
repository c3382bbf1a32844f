#!/usr/bin/env bash
# The boxes scene drawn by this engine (bench_renderer_boxes, one by one and as
# instanced batches, its depth pass as each frame decides), by the peer engines
# (bench_irrlicht_boxes, bench_ogre_boxes, bench_osg_boxes, whichever were built) and
# by a plain OpenGL program (bench_plain_gl_boxes: one program, one output, one draw
# a box), row by row and program by program in turn, each program in a process of its own
# started with the same allocator state, on the same cores, with the software
# rasteriser's threads fixed. Then each row's frames are held against each other
# region by region (bench_frame_match), and a table gives the median of the runs:
# ours against the best engine, and against the plain program.
# Every program times each of its frames and reports the median frame of a row.
#
#   bash bench/peer/run_boxes.sh [--build DIR] [--runs 3] [--cores 0,1] [--threads 2] [--out DIR]
#
# --build    the build folder (default build/), RelWithDebInfo, benchmarks linked
# --runs     rounds of every row and program (default 3)
# --cores    taskset's list of cores for every program (default 0,1)
# --threads  LP_NUM_THREADS, llvmpipe's rasteriser threads (default 2)
# --out      where the figures and pictures go (default <build>/test-output/boxes_peers)
#
# glibc's malloc moves its mmap threshold as a program frees large blocks, and the
# peers' times move two to three times with it; every program here starts with the
# threshold fixed where a freed block of 32 MiB would leave it (GLIBC_TUNABLES), so
# that all run in one allocator state. Needs an X display (or runs under xvfb-run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build"
runs=3
cores="0,1"
threads=2
out=""
while (($#)); do
    case "$1" in
    --build) build="$(cd "$2" && pwd)"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "run_boxes: unknown option $1" >&2; exit 2 ;;
    esac
done
out="${out:-$build/test-output/boxes_peers}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "${BASH_SOURCE[0]}" --build "$build" \
        --runs "$runs" --cores "$cores" --threads "$threads" --out "$out"
fi

export LP_NUM_THREADS="$threads"
export GLIBC_TUNABLES="glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864"
peers=()
for peer in irrlicht ogre osg plain_gl; do
    [[ -x "$build/bench/bench_${peer}_boxes" ]] && peers+=("$peer")
done
[[ -x "$build/bench/bench_renderer_boxes" ]] || { echo "run_boxes: no $build/bench/bench_renderer_boxes" >&2; exit 2; }
figures="$out/figures.txt"
: > "$figures"

ours() { # boxes materials instanced
    # The shaders are staged beside the build's programs, which is where the
    # benchmark runs from; its pictures go to the build's test-output.
    taskset -c "$cores" "$build/bench/bench_renderer_boxes" \
        --benchmark_filter="^boxes/boxes:$1/materials:$2/shadow:0/bloom:0/instanced:$3/depth:1/" \
        --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null | python3 -c '
import csv, sys
rows = [r for r in csv.reader(sys.stdin) if r]
header = next(r for r in rows if r[0] == "name")
for r in rows:
    if r[0].startswith("boxes/"):
        d = dict(zip(header, r))
        print("ours_%s boxes:%s materials:%s frame_ms=%.2f" % (sys.argv[3], sys.argv[1], sys.argv[2], float(d["median_ms"])))
' "$1" "$2" "$( (($3)) && echo instanced || echo one)"
}

for ((run = 1; run <= runs; ++run)); do
    for boxes in 200 2000 10000; do
        for materials in 1 50; do
            ours "$boxes" "$materials" 0 | tee -a "$figures"
            ours "$boxes" "$materials" 1 | tee -a "$figures"
            for peer in "${peers[@]}"; do
                PEER_PICTURES="$out" taskset -c "$cores" "$build/bench/bench_${peer}_boxes" 60 "$boxes" "$materials" 2>/dev/null |
                    grep "boxes:" | tee -a "$figures"
            done
        done
    done
done
for boxes in 200 2000 10000; do
    for materials in 1 50; do
        for kind in one instanced; do
            cp "$build/test-output/renderer_boxes_${boxes}_${materials}_${kind}.png" "$out/"
        done
    done
done

echo
echo "Pictures, region by region (mean of each channel in 16 x 10 regions, at most 1.5 levels apart):"
for boxes in 200 2000 10000; do
    for materials in 1 50; do
        ours="$out/renderer_boxes_${boxes}_${materials}_one.png"
        "$build/bench/bench_frame_match" "$ours" "$out/renderer_boxes_${boxes}_${materials}_instanced.png" || true
        for peer in "${peers[@]}"; do
            "$build/bench/bench_frame_match" "$ours" "$out/${peer}_boxes_${boxes}_${materials}.png" || true
        done
    done
done

echo
echo "Median frame time of $runs runs, ms (cores $cores, $threads rasteriser threads):"
python3 - "$figures" <<'EOF'
import re, statistics, sys
times = {}
for line in open(sys.argv[1]):
    m = re.match(r"(\S+) boxes:(\d+) materials:(\d+) frame_ms=([\d.]+)", line)
    if m:
        times.setdefault((int(m[2]), int(m[3])), {}).setdefault(m[1], []).append(float(m[4]))
programs = ["ours_one", "ours_instanced"] + sorted({p for row in times.values() for p in row} - {"ours_one", "ours_instanced"})
print("boxes materials " + " ".join(f"{p:>15}" for p in programs) + "  best peer  one/best  instanced/best")
for (boxes, materials), row in sorted(times.items()):
    med = {p: statistics.median(v) for p, v in row.items()}
    peers = {p: t for p, t in med.items() if not p.startswith("ours") and p != "plain_gl"}
    best = min(peers, key=peers.get) if peers else None
    cells = " ".join(f"{med.get(p, float('nan')):15.2f}" for p in programs)
    ratios = f"  {best:>9} {med['ours_one'] / peers[best]:9.2f} {med['ours_instanced'] / peers[best]:15.2f}" if best else ""
    plain = med.get("plain_gl")
    if plain:
        ratios += f"  one/plain {med['ours_one'] / plain:.2f}  instanced/plain {med['ours_instanced'] / plain:.2f}"
    print(f"{boxes:5d} {materials:9d} {cells}{ratios}")
EOF
