#!/usr/bin/env bash
# Checks the Windows zip that `make package-windows` built: it holds exactly one folder with the
# program, the README for Windows, the licence and the manual page as plain text; those match
# the sources, with CR LF line ends; and the terravex.exe unpacked from it decodes a sample under
# wine, with nothing beside it, as the reference program does.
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
# The texts are their sources with Windows's line ends.
with_crlf() { sed 's/$/\r/' "$1"; }
cmp "$unpacked/README.txt" <(with_crlf packaging/windows/README.txt) ||
  fail "README.txt is not packaging/windows/README.txt with CR LF line ends"
cmp "$unpacked/LICENSE.txt" <(with_crlf LICENSE) || fail "LICENSE.txt is not LICENSE with CR LF line ends"
# The README speaks to Windows users: it has none of the Linux build's steps.
if grep -nE 'apt(-get)? install|make (run|test|install)|sudo ' "$unpacked/README.txt"; then
  fail "README.txt holds steps of the Linux build"
fi
# The manual is plain text: every line ends in CR LF, and it has no escape sequences, no
# overstriking, no control character but the line end; and it is the whole page, from its
# title line to its last section.
if LC_ALL=C grep -n -v $'\r$' "$unpacked/terravex.txt"; then
  fail "terravex.txt has lines without CR LF"
fi
manual=$scratch/terravex-lf.txt
tr -d '\r' < "$unpacked/terravex.txt" > "$manual"
if LC_ALL=C grep -n -P '[\x00-\x09\x0b-\x1f\x7f]' "$manual"; then
  fail "terravex.txt holds control characters"
fi
# Hyphens are plain ASCII: no word is split at a line's end by U+2010 (E2 80 90).
if LC_ALL=C grep -n -F $'\xe2\x80\x90' "$manual"; then
  fail "terravex.txt holds U+2010 hyphens"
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
