#!/usr/bin/env bash
# Times the whole program from the outside on scripted sessions, against the floor of a
# process that only reads the bank file (cat) and against Python's json.load of the same
# file, for the shipped bank and generated ones; reports ratios of medians, peak memory,
# page faults and instruction counts.
#
# Usage: bench/run-whole-program.sh [PROGRAM]
#   PROGRAM defaults to the Release build made in build/bench.
#   RUNS (environment, default 30) sets the timed runs per command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-30}

build=$root/build/bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLOMERE_BUILD_TESTS=OFF \
  -DQUILLOMERE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target quillomere quillomere_make_bank >/dev/null
make_bank=$build/bench/quillomere_make_bank
program=${1:-$build/src/quillomere}
program=$(realpath "$program")
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps installs it)" >&2; exit 1; }
done
# The interpreter itself: a version manager's shim in front of it would be timed too.
python=$(python3 -c 'import sys; print(sys.executable)')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Banner, continue mode, five answers, no more; the same with a second cycle; and one
# cycle in random mode, which writes no progress file.
printf '1\n1\n2\n3\n4\n1\nn\n' >"$work/one-cycle.txt"
printf '1\n1\n2\n3\n4\n1\ny\n1\n1\n2\n3\n4\n1\nn\n' >"$work/two-cycles.txt"
printf '2\n1\n2\n3\n4\n1\nn\n' >"$work/random-cycle.txt"
mkdir "$work/no-bank"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median seconds of each command, one per line, in the order given; runs in the current folder.
time_commands() {
  local json=$work/hyperfine.json
  # Its warnings about short commands and outliers only repeat what the medians are for.
  hyperfine --style none --warmup 3 --runs "$runs" --export-json "$json" "$@" >/dev/null 2>"$work/hyperfine.log" ||
    { cat "$work/hyperfine.log" >&2; return 1; }
  "$python" -c 'import json, sys
for r in json.load(open(sys.argv[1]))["results"]: print(r["median"])' "$json"
}

# Median peak resident memory (KB) and minor page faults over five runs of a command
# (the arguments) with its input from the file $1, with no shell in between.
memory_of() {
  local input=$1 kb=() faults=() line
  shift
  for _ in 1 2 3 4 5; do
    line=$(/usr/bin/time -f '%M %R' "$@" <"$input" 2>&1 >/dev/null | tail -n 1)
    kb+=("${line% *}") faults+=("${line#* }")
  done
  echo "$(printf '%s\n' "${kb[@]}" | median) $(printf '%s\n' "${faults[@]}" | median)"
}

# Instructions that the program executes with its input from the file $1: unlike time,
# the count is the same from run to run.
instructions_of() {
  command -v valgrind >/dev/null || { echo "-"; return; }
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" <"$1" 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }

(cd "$work/no-bank" && time_commands "$program < ../one-cycle.txt") >"$work/startup"
startup=$(cat "$work/startup")
echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'), kernel $(uname -r)"
echo "program: $program; $runs runs per command, medians"
echo "start-up alone (no bank file, the program gives up at once): $(ms "$startup")"

bench_bank() {
  local name=$1 source=$2 folder=$work/$1
  mkdir "$folder"
  cp "$source" "$folder/new_questions.json"
  cd "$folder"
  local bytes questions
  bytes=$(stat -c %s new_questions.json)
  questions=$("$python" -c 'import json, sys; print(len(json.load(open(sys.argv[1], encoding="utf-8"))))' new_questions.json)
  local -a times
  mapfile -t times < <(time_commands \
    "$program < ../one-cycle.txt" \
    "$program < ../two-cycles.txt" \
    "$program < ../random-cycle.txt" \
    "cat new_questions.json >/dev/null" \
    "$python -c 'import json,sys; json.load(open(sys.argv[1], encoding=\"utf-8\"))' new_questions.json")
  local one=${times[0]} two=${times[1]} random=${times[2]} floor=${times[3]} python_load=${times[4]}
  local first later
  first=$(awk -v a="$one" -v b="$startup" 'BEGIN { print a - b }')
  later=$(awk -v a="$two" -v b="$one" 'BEGIN { print a - b }')
  read -r one_kb one_faults <<<"$(memory_of ../one-cycle.txt "$program")"
  read -r two_kb two_faults <<<"$(memory_of ../two-cycles.txt "$program")"
  read -r python_kb python_faults <<<"$(memory_of /dev/null "$python" -c \
    'import json,sys; json.load(open(sys.argv[1], encoding="utf-8"))' new_questions.json)"
  local one_ir two_ir
  one_ir=$(instructions_of ../one-cycle.txt)
  two_ir=$(instructions_of ../two-cycles.txt)
  cd - >/dev/null

  echo
  echo "== $name: $questions questions, $bytes bytes"
  echo "one-cycle session      $(ms "$one")  = $(ratio "$one" "$floor") x the floor (cat: $(ms "$floor"))"
  echo "Python json.load alone $(ms "$python_load")  = $(ratio "$python_load" "$one") x the one-cycle session"
  echo "random-mode session    $(ms "$random")  (writes no progress file)"
  echo "first cycle            $(ms "$first")  (one-cycle session less start-up)"
  echo "later cycle            $(ms "$later")  (two-cycle session less one-cycle session); later/first $(ratio "$later" "$first")"
  echo "peak memory            one cycle $one_kb KB = $(ratio "$((one_kb * 1024))" "$bytes") x the file; two cycles $two_kb KB; Python $python_kb KB"
  echo "minor page faults      one cycle $one_faults; two cycles $two_faults (later cycle $((two_faults - one_faults))); Python $python_faults"
  if [[ $one_ir != - ]]; then
    echo "instructions           one cycle $one_ir; two cycles $two_ir (later cycle $((two_ir - one_ir)))"
  fi
  # The cost that each further question adds, against the previous (smaller) bank.
  if [[ -n ${previous:-} ]]; then
    read -r p_questions p_first p_faults p_ir <<<"$previous"
    local more=$((questions - p_questions))
    local added_ir=
    [[ $one_ir == - ]] || added_ir=", $(awk -v a="$one_ir" -v b="$p_ir" -v n="$more" 'BEGIN { printf "%.0f", (a - b) / n }') instructions"
    echo "each added question    $(awk -v a="$first" -v b="$p_first" -v n="$more" 'BEGIN { printf "%.0f ns", (a - b) * 1e9 / n }')," \
      "$(awk -v a="$one_faults" -v b="$p_faults" -v n="$more" 'BEGIN { printf "%.3f", (a - b) / n }') page faults$added_ir" \
      "(first cycle, against the bank of $p_questions)"
  fi
  previous="$questions $first $one_faults $one_ir"
}

bench_bank shipped "$root/data/new_questions.json"
previous=
for count in 1000 10000 100000; do
  "$make_bank" "$count" "$work/generated-$count.json"
  bench_bank "generated-$count" "$work/generated-$count.json"
done
