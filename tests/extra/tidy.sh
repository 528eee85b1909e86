#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over the program's sources; fails on
# any finding. Usage: tidy.sh REPO_ROOT
set -euo pipefail
root=$(cd "${1:?usage: tidy.sh REPO_ROOT}" && pwd)
build=$root/build/tidy
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DQUILLOMERE_BUILD_TESTS=OFF >/dev/null
# The sources include no generated headers, so the compile database is all it needs.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "$root"/src/*.cpp | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build" >"$log" 2>&1 || {
  grep -E "(warning|error):" "$log" >&2 || cat "$log" >&2
  echo "FAIL: clang-tidy finds problems in src/" >&2
  exit 1
}
echo "ok: clang-tidy finds nothing in $(ls "$root"/src/*.cpp | wc -l) source files"
