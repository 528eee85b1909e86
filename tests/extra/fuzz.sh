#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on a copy of
# its seed corpus; fails when any run finds a crash, a leak, a time-out or runaway memory.
# Usage: fuzz.sh REPO_ROOT. FUZZ_SECONDS (default 20) sets the time of each run.
set -euo pipefail
root=$(cd "${1:?usage: fuzz.sh REPO_ROOT}" && pwd)
build=$root/build/fuzz
seconds=${FUZZ_SECONDS:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLOMERE_BUILD_TESTS=OFF -DQUILLOMERE_BUILD_FUZZERS=ON >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring the fuzz build"; }
targets=(bank_loader:bank progress_file:progress reply_reader:reply record_equality:bank line_layout:layout)
names=()
for target in "${targets[@]}"; do names+=("fuzz_${target%%:*}"); done
cmake --build "$build" --target "${names[@]}" \
  >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "building the fuzz targets"; }

# First every checked-in input once, in a fixed order: the regressions of faults found
# before, and the same result on every run.
for name in "${names[@]}"; do
  log=$work/$name-replay.log
  "$build/fuzz/$name" "$root/fuzz/corpus/$name"/* >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    fail "$name fails on a checked-in input"
  }
  echo "ok: $name replayed $(ls "$root/fuzz/corpus/$name" | wc -l) checked-in inputs"
done

# What a failed run found is kept here for a look after the temporary folder is gone.
findings=$build/findings
failed=()
for target in "${targets[@]}"; do
  name=fuzz_${target%%:*}
  dictionary=$root/fuzz/${target#*:}.dict
  # The checked-in corpus stays as it is: the run grows a copy.
  cp -r "$root/fuzz/corpus/$name" "$work/$name"
  mkdir -p "$work/$name-artifacts"
  log=$work/$name.log
  status=0
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -dict="$dictionary" -artifact_prefix="$work/$name-artifacts/" "$work/$name" >"$log" 2>&1 || status=$?
  if ((status != 0)) || [[ -n $(ls -A "$work/$name-artifacts") ]]; then
    tail -n 40 "$log" >&2
    mkdir -p "$findings"
    cp "$log" "$work/$name-artifacts/"* "$findings/" 2>/dev/null || true
    echo "FAIL: $name found a problem (exit $status); inputs and log in $findings" >&2
    failed+=("$name")
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "ok: $name ran ${runs:-?} inputs in ${seconds} s, corpus $(ls "$work/$name" | wc -l) files"
done
((${#failed[@]} == 0)) || fail "fuzzing found problems in: ${failed[*]}"
