#!/usr/bin/env bash
# An installed tree, put anywhere and then moved, finds the bank that was installed with
# it through its own bin folder. Needs no root. Usage: installed_tree.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: installed_tree.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
mkdir "$work/empty"
output=$(cd "$work/empty" && printf '2\n1\n1\n1\n1\n1\nn\n' | "$work/moved/bin/quillomere")
if ! grep -qF 'Q5 [登録番号: #' <<<"$output" || ! grep -qF '🎯 あなたのスコア: ' <<<"$output"; then
  printf 'FAIL: the moved tree did not run a quiz on its own bank; it printed:\n%s\n' "$output" >&2
  exit 1
fi
[[ ! -e $work/empty/new_questions.json && ! -e $work/empty/Quillomere ]] || {
  echo "FAIL: random mode wrote into the working directory" >&2
  exit 1
}
echo "ok: the moved tree found its bank"
