# What the package tests share (sourced from the repository's top folder): their messages and a
# decode of a sample whose listing and screen output are compared with the reference program's.

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

# decode_sample FOLDER PROGRAM [ARGUMENT...]: decodes samples/lake.scn whole in FOLDER, with the
# answers piped in; the listing goes to FOLDER/lake.cod and the screen output to FOLDER/console.
# The folder's name on the screen, the line after the title of the file listing, becomes FOLDER,
# since the folders of the runs differ.
decode_sample() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cp samples/lake.scn "$folder/"
  (cd "$folder" && printf 'SCN\nlake\n1\n3072\n' | "$@" >console) ||
    fail "$* ended with status $? on the sample"
  sed -i '/-- SCN Files --/{n;s/.*/FOLDER/}' "$folder/console"
  head -n 1 "$folder/lake.cod" | grep -q 'Decode for lake .*Length of File  3072' ||
    fail "$*: listing header: $(head -n 1 "$folder/lake.cod")"
}

# same_decode FOLDER FOLDER: the two decodes wrote the same listing but for its first line (the
# date and time) and the same screen output but for the free space on the disk.
same_decode() {
  cmp <(tail -n +2 "$1/lake.cod") <(tail -n +2 "$2/lake.cod") || fail "listings of $1 and $2 differ"
  cmp <(grep -v 'Bytes free' "$1/console") <(grep -v 'Bytes free' "$2/console") ||
    fail "screen output of $1 and $2 differs"
}
