#!/usr/bin/env bash
# The program's later cycle against the practical floor of a cycle, at 10,000, 100,000 and
# 1,000,000 questions: medians of quillomere_bench's BM_LaterCycle and BM_Floor, which run
# in one process on the same generated banks.
# Usage: bench/ratio.sh   (REPETITIONS, default 7, sets the repetitions of each benchmark)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLOMERE_BUILD_TESTS=OFF \
  -DQUILLOMERE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target quillomere_bench >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/quillomere_bench" --benchmark_filter='BM_(Floor|LaterCycle)/' \
  --benchmark_repetitions="${REPETITIONS:-7}" --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$json" 2>/dev/null
python3 - "$json" <<'PY'
import json, sys
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name, count = b["run_name"].split("/")
        medians[(name, int(count))] = (b["real_time"], b.get("faults", 0))
print(f"{'questions':>10} {'floor':>10} {'later cycle':>12} {'ratio':>6} {'faults':>7}")
for count in sorted({c for _, c in medians}):
    floor, _ = medians[("BM_Floor", count)]
    later, faults = medians[("BM_LaterCycle", count)]
    print(f"{count:>10,} {floor:>8.1f} ms {later:>9.1f} ms {later / floor:>5.2f}x {faults:>7.0f}")
PY
