#!/usr/bin/env bash
# Builds the release packages and checks that each one installs and runs like an
# ordinary program: the .deb through dpkg, the .tar.gz unpacked and then moved.
# Usage: package.sh REPO_ROOT (as root, since it installs and removes the .deb).
set -euo pipefail
root=$(cd "${1:?usage: package.sh REPO_ROOT}" && pwd)
build=$root/build/package
work=$(mktemp -d)
installed_here=false

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() { echo "ok: $*"; }

is_installed() { [[ $(dpkg-query -W -f='${db:Status-Status}' quillomere 2>/dev/null) == installed ]]; }

cleanup() {
  # A failed run should not leave its package behind on the machine.
  if $installed_here && is_installed; then dpkg -r quillomere >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Runs a command with its output in a log, shown only when the command fails.
quietly() {
  local what=$1 log=$work/$1.log
  shift
  "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    fail "$what failed"
  }
}

[[ $EUID -eq 0 ]] || fail "run as root: the test installs and removes the .deb"

banner=$(printf '*%.0s' {1..42})
farewell='👋 お疲れさまでした！また挑戦してください。'
farewell_bytes=$(printf '%s\n' "$farewell" | wc -c)

# One continue-mode quiz answered "1" five times, then "n" to the offer of another,
# started from an empty directory so that only the package's own bank can be found.
run_quiz() {
  local program=$1 label=$2 dir out err status=0
  dir=$(mktemp -d -p "$work" run.XXXXXX)
  out=$work/$(basename "$dir").out
  err=$work/$(basename "$dir").err
  (cd "$dir" && printf '1\n1\n1\n1\n1\n1\nn\n' | "$program") >"$out" 2>"$err" || status=$?
  show() {
    echo "--- output of $label:" >&2
    tail -n 15 "$out" "$err" >&2
    fail "$label: $1"
  }
  ((status == 0)) || show "exit status $status, not 0"
  [[ $(head -n 1 "$out") == "$banner" ]] || show "output does not begin with the banner line"
  grep -qF 'Q1 [登録番号: #0]:' "$out" || show "no first question from registration number 0"
  grep -qF '🎯 あなたのスコア: ' "$out" || show "no score line"
  cmp -s <(tail -c "$farewell_bytes" "$out") <(printf '%s\n' "$farewell") || show "output does not end with the farewell"
  [[ ! -s $err ]] || show "wrote to standard error"
  cmp -s "$dir/Quillomere/last_index.json" <(printf '{"last_index": 5}') ||
    show "Quillomere/last_index.json is not exactly {\"last_index\": 5}"
  ok "$label: quiz ran from an empty directory, exit 0, progress saved as {\"last_index\": 5}"
}

for page in "$root"/man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$(basename "$page") renders with warnings: $warnings"
  ok "$(basename "$page") renders without warnings"
done

rm -rf "$build"
quietly configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLOMERE_BUILD_TESTS=OFF
quietly build cmake --build "$build"
(cd "$build" && quietly cpack cpack -G "DEB;TGZ")

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in $build/CMakeCache.txt"
deb=$build/quillomere_${version}-1_$(dpkg --print-architecture).deb
tgz=$build/quillomere-${version}-Linux-$(uname -m).tar.gz
[[ -f $deb ]] || fail "no $deb"
[[ -f $tgz ]] || fail "no $tgz"
ok "cpack made $(basename "$deb") and $(basename "$tgz")"

echo "contents of $(basename "$deb"):"
dpkg-deb -c "$deb" | sed 's/^/  /'
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/quillomere ./usr/bin/quillomere-check-bank ./usr/share/quillomere/new_questions.json \
  ./usr/share/man/man1/quillomere.1.gz ./usr/share/man/man1/quillomere-check-bank.1.gz \
  ./usr/share/doc/quillomere/README.md ./usr/share/doc/quillomere/copyright \
  ./usr/share/doc/quillomere/changelog.Debian.gz; do
  grep -qxF "$path" <<<"$contents" || fail "$(basename "$deb") lacks $path"
done
ok "package holds both programs, the bank, both manual pages, the README, the copyright file and the changelog"
lintian_log=$work/lintian.log
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$lintian_log" 2>&1 || {
  cat "$lintian_log" >&2
  fail "lintian finds errors or warnings in $(basename "$deb")"
}
ok "lintian finds no error and no warning"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/quillomere.1.gz | gzip -t ||
  fail "the packaged manual page is not gzip data"
ok "packaged manual page is gzip-compressed"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libsimdjson* && $depends == *libicu* ]] || fail "Depends misses the linked libraries: $depends"
ok "Depends computed from the linked libraries: $depends"

# (a) The .deb, installed and removed through dpkg. A quillomere package that was on the
# machine before is not touched: the machine is left as it was found.
if is_installed; then
  echo "skip: a quillomere package was installed before this test; the .deb is not installed over it"
else
  quietly install dpkg -i "$deb"
  installed_here=true
  [[ $(command -v quillomere) == /usr/bin/quillomere ]] || fail "quillomere on the PATH is $(command -v quillomere || echo nothing)"
  ok "dpkg -i put quillomere on the PATH at /usr/bin/quillomere"
  run_quiz quillomere "installed .deb"
  [[ $(man -w quillomere) == /usr/share/man/man1/quillomere.1.gz ]] || fail "man -w quillomere does not find the installed page"
  ok "man -w quillomere finds /usr/share/man/man1/quillomere.1.gz"
  quietly remove dpkg -r quillomere
  installed_here=false
  [[ ! -e /usr/bin/quillomere ]] || fail "/usr/bin/quillomere is still there after dpkg -r"
  [[ ! -e /usr/share/quillomere ]] || fail "/usr/share/quillomere is still there after dpkg -r"
  ok "dpkg -r removed /usr/bin/quillomere and /usr/share/quillomere"
fi

# (b) The .tar.gz, unpacked and moved: started from an empty folder, the moved tree's
# program can only find the bank through its own bin folder.
mkdir "$work/unpacked"
tar -xzf "$tgz" -C "$work/unpacked"
top=$(basename "$tgz" .tar.gz)
[[ -x $work/unpacked/$top/bin/quillomere ]] || fail "$(basename "$tgz") has no $top/bin/quillomere"
mv "$work/unpacked/$top" "$work/moved"
run_quiz "$work/moved/bin/quillomere" "moved .tar.gz tree"

echo "package tests passed"
