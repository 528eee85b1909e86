#!/usr/bin/env bash
# Builds the release packages and checks that each one installs and runs like an
# ordinary program: the .deb through dpkg, the .tar.gz unpacked and then moved, and the
# .tar.gz again on a second system, a minimal Debian 13 without simdjson or ICU.
# Usage: package.sh REPO_ROOT (as root, since it installs and removes the .deb and runs
# the second system in a chroot).
#
# The chroot is made once with debootstrap, from the Debian mirror that apt uses here,
# and kept in QUILLOMERE_CHROOT_CACHE (default /var/cache/quillomere) for later runs,
# which leave it as they found it.
set -euo pipefail
root=$(cd "${1:?usage: package.sh REPO_ROOT}" && pwd)
build=$root/build/package
work=$(mktemp -d)
installed_here=false
debian13=${QUILLOMERE_CHROOT_CACHE:-/var/cache/quillomere}/debian-13-minbase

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
# Usage: run_quiz LABEL COMMAND...; the command starts the program in the directory that
# it is given first.
run_quiz() {
  local label=$1 dir out err status=0
  shift
  dir=$(mktemp -d -p "$work" run.XXXXXX)
  out=$work/$(basename "$dir").out
  err=$work/$(basename "$dir").err
  printf '1\n1\n1\n1\n1\n1\nn\n' | "$@" "$dir" >"$out" 2>"$err" || status=$?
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

# Usage: here PROGRAM DIR: runs PROGRAM in DIR on this machine.
here() { (cd "$2" && exec "$1"); }

# Usage: in_debian13 TREE PROGRAM DIR [ARGUMENT...]: runs PROGRAM, a path inside the
# unpacked tarball TREE, in the Debian 13 chroot from DIR, with the environment of a fresh
# login. There TREE is /opt and DIR is /tmp, in a mount namespace of the command's own,
# so that nothing stays mounted in the shared chroot and parallel runs do not meet.
in_debian13() {
  local tree=$1 program=$2 dir=$3
  shift 3
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --propagation private -- /bin/sh -c '
    root=$1 tree=$2 dir=$3
    shift 3
    mount -t proc proc "$root/proc" && mount --bind "$tree" "$root/opt" && mount --bind "$dir" "$root/tmp" &&
      exec chroot "$root" /usr/bin/env -i -C /tmp PATH=/usr/bin:/bin HOME=/root "$@"
  ' sh "$debian13" "$tree" "$dir" "/opt/$program" "$@"
}

# The Debian suite that this machine's apt follows names the mirror to take Debian 13 from.
debian_mirror() {
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 2>/dev/null | awk -v suite="$suite" '$1 == suite { print $2; exit }'
}

# Makes the Debian 13 chroot unless an earlier run left it; a chroot that cannot be made
# fails the test, since the tarball would then not have been tried on a second system.
make_debian13() {
  [[ -x $debian13/usr/bin/env ]] && return
  local mirror partial
  command -v debootstrap >/dev/null || fail "debootstrap is missing (scripts/install-deps --test installs it), so no Debian 13 chroot can be made to try the .tar.gz in"
  mirror=$(debian_mirror)
  [[ -n $mirror ]] || fail "apt here follows no Debian mirror to make a Debian 13 chroot from, so the .tar.gz was not tried on a second system"
  mkdir -p "$(dirname "$debian13")"
  partial=$(mktemp -d "$debian13.XXXXXX")
  chmod 755 "$partial" # the root folder of a system, not a private temporary one
  echo "making a minimal Debian 13 in $debian13 with debootstrap from $mirror (once; later runs reuse it)"
  if ! debootstrap --variant=minbase trixie "$partial" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    rm -rf --one-file-system "$partial"
    fail "debootstrap could not make a Debian 13 chroot from $mirror, so the .tar.gz was not tried on a second system"
  fi
  # A run in parallel may have finished first; its chroot serves as well.
  mv -T "$partial" "$debian13" 2>/dev/null || rm -rf --one-file-system "$partial"
}

for page in "$root"/man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$(basename "$page") renders with warnings: $warnings"
  ok "$(basename "$page") renders without warnings"
done

rm -rf "$build"
quietly configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLOMERE_BUILD_TESTS=OFF -DQUILLOMERE_TARBALL=ON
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
  ./usr/share/doc/quillomere/README.md ./usr/share/doc/quillomere/README.ja.md ./usr/share/doc/quillomere/copyright \
  ./usr/share/doc/quillomere/changelog.Debian.gz; do
  grep -qxF "$path" <<<"$contents" || fail "$(basename "$deb") lacks $path"
done
ok "package holds both programs, the bank, both manual pages, both READMEs, the copyright file and the changelog"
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
  run_quiz "installed .deb" here quillomere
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
run_quiz "moved .tar.gz tree" here "$work/moved/bin/quillomere"

# (c) The same tree on a second system that has neither simdjson nor ICU: a minimal Debian 13.
make_debian13
[[ $(cut -d. -f1 "$debian13/etc/debian_version") == 13 ]] || fail "$debian13 is no Debian 13: $(cat "$debian13/etc/debian_version")"
for library in libsimdjson libicuuc; do
  [[ -z $(find "$debian13/usr/lib" -name "$library.so*" -print -quit) ]] || fail "$debian13 has $library of its own, so it cannot show that the tarball carries it"
done
run_quiz ".tar.gz tree in a minimal Debian 13" in_debian13 "$work/moved" bin/quillomere
mkdir "$work/check"
checked=$(in_debian13 "$work/moved" bin/quillomere-check-bank "$work/check" --strict /opt/share/quillomere/new_questions.json 2>&1) ||
  fail "the tarball's checker fails on its own bank in Debian 13: $checked"
ok "the tarball's checker passes its own bank in Debian 13: $checked"

echo "package tests passed"
