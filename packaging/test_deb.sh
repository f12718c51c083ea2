#!/usr/bin/env bash
# Checks the Debian package that `make package` built: lintian finds no error or warning, the
# package holds exactly the expected files with the right modes and fields, its files match the
# sources, and the program it carries tells its version and decodes a sample exactly as the test
# build does. As root (as in CI) it also installs the package with dpkg, runs the installed
# program and removes the package again.
#   bash packaging/test_deb.sh [package-build-folder] [reference-terravex]
set -euo pipefail
cd "$(dirname "$0")/.."
package_build=${1:-build-package}
reference=$(realpath "${2:-build/terravex}")
deb=$package_build/terravex_1.0-1_amd64.deb

source packaging/checks.sh
TERRAVEX_NO_INSTALL=1 tools/install-packages package || fail "lintian and the package tools are needed"

[ -f "$deb" ] || fail "$deb is missing (make package builds it)"
[ -x "$reference" ] || fail "the reference program $reference is missing (make build builds it)"
scratch=$(mktemp -d)
installed_here=no
cleanup() {
  if [ "$installed_here" = yes ]; then dpkg_locked -r terravex >/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# dpkg refuses to run while another dpkg or apt holds its lock; wait for it instead of failing.
dpkg_locked() {
  local attempt output
  for attempt in $(seq 60); do
    if output=$(dpkg "$@" 2>&1 </dev/null); then echo "$output"; return 0; fi
    if ! grep -q 'lock' <<<"$output"; then echo "$output" >&2; return 1; fi
    sleep 5
  done
  echo "$output" >&2
  return 1
}

step "lintian"
lintian_status=0
lintian_output=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output" || true)
if [ "$lintian_status" != 0 ] || grep -q '^[EW]:' <<<"$lintian_output"; then
  fail "lintian (status $lintian_status): $lintian_output"
fi
echo "${lintian_output:-no tags}"

step "control fields"
info=$(dpkg-deb -f "$deb")
field() { sed -n "s/^$1: //p" <<<"$info"; }
[ "$(field Package)" = terravex ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0-1 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
# libedit2: the package is built with line editing of the dialogue's answers.
for library in libc6 libstdc++6 libedit2; do
  grep -q "$library (>= " <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
done
[ -n "$(field Description)" ] || fail "no one-line description"
[ "$(grep -c '^ ' <<<"$info")" -ge 3 ] || fail "no long description"

step "file list"
listing=$(dpkg-deb -c "$deb")
expected="-rwxr-xr-x root/root ./usr/bin/terravex
-rw-r--r-- root/root ./usr/share/doc/terravex/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/terravex/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/terravex
-rw-r--r-- root/root ./usr/share/man/man1/terravex.1.gz
-rw-r--r-- root/root ./usr/share/terravex/diff.schema.json
-rw-r--r-- root/root ./usr/share/terravex/records.schema.json"
if [ -f completion/terravex ]; then
  expected+="
-rw-r--r-- root/root ./usr/share/bash-completion/completions/terravex"
fi
actual_files=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" | sort)
[ "$actual_files" = "$(sort <<<"$expected")" ] || fail "files of the package:
$actual_files
expected:
$expected"
if awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$listing" | grep -q .; then
  fail "folders not rwxr-xr-x root/root: $listing"
fi

step "contents against the sources"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
zcat "$root/usr/share/man/man1/terravex.1.gz" | cmp - doc/terravex.1 || fail "manual page differs"
for schema in records.schema.json diff.schema.json; do
  cmp "$root/usr/share/terravex/$schema" "doc/$schema" || fail "$schema differs"
done
zcat "$root/usr/share/doc/terravex/changelog.Debian.gz" | cmp - packaging/debian/changelog ||
  fail "changelog differs"
if [ -f completion/terravex ]; then
  cmp "$root/usr/share/bash-completion/completions/terravex" completion/terravex ||
    fail "bash completion differs"
fi
# The copyright file's last paragraph holds the licence's terms, indented, "." for empty lines.
copyright=$root/usr/share/doc/terravex/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "copyright file is not in the machine-readable format"
if grep -E '^[A-Za-z-]+: *$' "$copyright"; then fail "copyright file has empty fields"; fi
tac "$copyright" | sed '/^License: Expat$/q' | tac | tail -n +2 | sed 's/^ //; s/^\.$//' \
  >"$scratch/terms"
sed -n '/^Permission is hereby granted/,$p' LICENSE | cmp - "$scratch/terms" ||
  fail "the licence terms in the copyright file differ from LICENSE"

step "the packaged program decodes a sample like the test build"
decode_sample "$scratch/reference" "$reference"
decode_sample "$scratch/extracted" "$root/usr/bin/terravex"
version=$("$root/usr/bin/terravex" --version) || fail "terravex --version ended with status $?"
[ "$version" = "terravex 1.0" ] || fail "terravex --version: $version"
same_decode "$scratch/reference" "$scratch/extracted"

if [ "$(id -u)" != 0 ]; then
  echo "== not root: dpkg -i and dpkg -r skipped"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Status}' terravex 2>/dev/null | grep -qx installed; then
  fail "terravex is already installed; this test installs and removes it, so remove it first"
fi

step "dpkg -i"
dpkg_locked -i "$deb"
installed_here=yes
[ "$(dpkg-query -W -f='${db:Status-Status}' terravex)" = installed ] || fail "not installed"
[ "$(command -v terravex)" = /usr/bin/terravex ] || fail "terravex on PATH: $(command -v terravex)"
decode_sample "$scratch/installed" /usr/bin/terravex
[ "$(terravex --version)" = "terravex 1.0" ] || fail "installed terravex --version: $(terravex --version)"
same_decode "$scratch/reference" "$scratch/installed"

step "dpkg -r"
dpkg_locked -r terravex
installed_here=no
[ ! -e /usr/bin/terravex ] || fail "/usr/bin/terravex is still there"
[ ! -e /usr/share/doc/terravex ] || fail "/usr/share/doc/terravex is still there"
if dpkg-query -W -f='${db:Status-Status}' terravex 2>/dev/null | grep -qx installed; then
  fail "still installed after dpkg -r"
fi
echo "== package checks passed"
