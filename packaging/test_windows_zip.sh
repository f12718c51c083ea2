#!/usr/bin/env bash
# Checks the Windows zip that `make package-windows` built: it holds exactly one folder with the
# program, the README, the licence and the manual page as plain text; those match the sources;
# and the terravex.exe unpacked from it decodes a sample under wine, with nothing beside it, as
# the reference program does.
#   bash packaging/test_windows_zip.sh [windows-build-folder] [reference-terravex]
set -euo pipefail
cd "$(dirname "$0")/.."
windows_build=${1:-build-windows}
reference=$(realpath "${2:-build/terravex}")
folder=terravex-1.0-windows-x64
zip=$windows_build/$folder.zip

source packaging/checks.sh
TERRAVEX_NO_INSTALL=1 tools/install-packages windows package || fail "unzip and wine are needed"

[ -f "$zip" ] || fail "$zip is missing (make package-windows builds it)"
[ -x "$reference" ] || fail "the reference program $reference is missing (make build builds it)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step "file list"
files=$(unzip -Z1 "$zip" | sort)
expected="$folder/LICENSE.txt
$folder/README.txt
$folder/terravex.exe
$folder/terravex.txt"
[ "$files" = "$expected" ] || fail "files of the zip:
$files
expected:
$expected"

step "contents against the sources"
unzip -q "$zip" -d "$scratch/unpacked"
unpacked=$scratch/unpacked/$folder
cmp "$unpacked/README.txt" README.md || fail "README.txt differs from README.md"
cmp "$unpacked/LICENSE.txt" LICENSE || fail "LICENSE.txt differs from LICENSE"
# The manual is plain text: no escape sequences, no overstriking, no control character but the
# line end; and it is the whole page, from its title line to its last section.
manual=$unpacked/terravex.txt
if LC_ALL=C grep -n -P '[\x00-\x09\x0b-\x1f\x7f]' "$manual"; then
  fail "terravex.txt holds control characters"
fi
head -n 1 "$manual" | grep -q '^TERRAVEX(1) .* TERRAVEX(1)$' || fail "terravex.txt: title line"
while read -r section; do
  grep -qx "$section" "$manual" || fail "terravex.txt lacks the section $section"
done < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' doc/terravex.1)

step "terravex.exe from the zip decodes a sample under wine"
decode_sample "$scratch/reference" "$reference"
# The wine prefix stays in the build folder, so later runs need not make it again.
decode_sample "$scratch/windows" "$PWD/cmake/wine-run.sh" "$(realpath "$windows_build")/wine" \
  "$unpacked/terravex.exe"
same_decode "$scratch/reference" "$scratch/windows"
echo "== zip checks passed"
