#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as the checked-in .clang-format
# says. Usage: format.sh REPO_ROOT
set -euo pipefail
root=$(cd "${1:?usage: format.sh REPO_ROOT}" && pwd)
cd "$root"
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' \
  'fuzz/*.cpp' 'fuzz/*.hpp' 'bench/*.cpp' 'bench/*.hpp')
clang-format --dry-run --Werror "${files[@]}"
echo "ok: clang-format leaves all ${#files[@]} files as they are"
