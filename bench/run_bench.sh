#!/usr/bin/env bash
# The benchmark of `make bench`: whole decodes side by side with xxd on the same files, the peak
# resident memory of each decode, how the time grows from 16 to 64 MiB, the command-line decode
# beside dd writing as many bytes (the floor), the map and the viewer page of a 4 MiB file, the
# page of a 16 MiB file reaching its last line, --rebuild and --patch beside xxd -r and the
# decode, --diff (alone, with its map, with its page) beside decoding both files, the speed of
# the JSON Lines' schema validation, and the micro-benchmarks.
# It measures and reports; it is not a test and fails only when something cannot run.
#
# Settings from the environment:
#   BENCH_BUILD  build folder (default build-bench)
#   BENCH_RUNS   decodes and xxd runs per file, alternating (default 5)
#   BENCH_DIR    folder for the generated files (default: a new temporary folder, removed after)
#   BENCH_MICRO_TIME  minimum seconds per micro-benchmark (default 0.2; 0 skips them)
#   BENCH_TERRAVEX  the program to time (default: the one built in BENCH_BUILD)
#   BENCH_BASELINE  another build of the program (an older commit's, say) to time beside it on
#                   the same files, runs alternating, with its outputs compared byte for byte
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BENCH_BUILD:-build-bench}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
RUNS=${BENCH_RUNS:-5}
MICRO_TIME=${BENCH_MICRO_TIME:-0.2}
MIB=$((1024 * 1024))

# --- What the benchmark needs: `make bench` installs it; here it is only checked ----------------
TERRAVEX_NO_INSTALL=1 "$ROOT/tools/install-packages" tool bench

# --- An optimised build ---------------------------------------------------------------------------
# The build's output is shown only when it fails.
BUILD_LOG=$(mktemp)
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTERRAVEX_BENCH=ON \
  -DTERRAVEX_TESTS=OFF && cmake --build "$BUILD" -j "$(nproc)" \
  --target terravex make_scenery micro_bench peak_rss; } >"$BUILD_LOG" 2>&1; then
  cat "$BUILD_LOG" >&2
  rm -f "$BUILD_LOG"
  echo "run_bench.sh: the build in $BUILD failed" >&2
  exit 1
fi
rm -f "$BUILD_LOG"
TERRAVEX=${BENCH_TERRAVEX:-$BUILD/terravex}

if [ -n "${BENCH_DIR:-}" ]; then
  WORK="$BENCH_DIR"
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/terravex-bench.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
fi

# --- The files: name kind size seed ---------------------------------------------------------------
FILES=(
  "valid16 valid $((16 * MIB)) 16"
  "random16 random $((16 * MIB)) 17"
  "valid64 valid $((64 * MIB)) 64"
)
for row in "${FILES[@]}"; do
  read -r name kind size seed <<<"$row"
  "$BUILD/bench/make_scenery" --kind "$kind" --size "$size" --seed "$seed" --out "$WORK/$name.scn"
done

# --- Timing ---------------------------------------------------------------------------------------
if [ -x /usr/bin/time ]; then
  measure_rss() { /usr/bin/time -f %M -o "$1" "${@:2}"; }
else
  measure_rss() { "$BUILD/bench/peak_rss" "$@"; }
fi

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Runs a command and sets ELAPSED to the nanoseconds it took; one that fails ends the benchmark,
# named by its first argument.
timed() {
  local what=$1 start status
  shift
  start=$(now_ns)
  set +e
  "$@"
  status=$?
  set -e
  ELAPSED=$(($(now_ns) - start))
  if [ $status -ne 0 ]; then
    echo "run_bench.sh: $what ended with status $status" >&2
    exit 1
  fi
}
# A command run in the given folder.
in_folder() { (cd "$1" && shift && "$@"); }
# The dialogue's decode of BASE.scn in the current folder, answers piped in, from 1 to LENGTH.
answered_decode() { printf 'SCN\n%s\n1\n%s\n' "$1" "$2" | measure_rss "$WORK/rss" "$TERRAVEX"; }

# One whole decode of a file in its own folder, answers piped in, console to /dev/null. Sets
# RESULT to the nanoseconds taken, the peak resident memory in KiB and the listing's bytes; the
# listing is removed afterwards.
decode_once() {
  local file=$1 dir base length
  dir=$(dirname "$file")
  base=$(basename "$file" .scn)
  length=$(stat -c %s "$file")
  timed "the decode of $file" in_folder "$dir" answered_decode "$base" "$length" >/dev/null
  RESULT="$ELAPSED $(cat "$WORK/rss") $(stat -c %s "$dir/$base.cod")"
  # A checksum of the listing after its first line (which holds the date and time), so runs
  # before and after a change of the code can be compared byte for byte.
  if [ -z "${LISTING_SUM[$base]:-}" ]; then
    LISTING_SUM[$base]=$(tail -n +2 "$dir/$base.cod" | md5sum | cut -d' ' -f1)
  fi
  rm -f "$dir/$base.cod" "$dir/$base.map"
}

xxd_once() {
  local start end
  start=$(now_ns)
  xxd "$1" >/dev/null
  end=$(now_ns)
  echo $((end - start))
}

echo "Terravex benchmark: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 |
  sed 's/^ //'), $RUNS runs per file, $(date -u +%Y-%m-%d)"
printf '%-10s %7s %12s %9s %8s %12s %12s\n' file MiB terravex_s xxd_s ratio peak_RSS_KiB \
  listing_MiB
declare -A DECODE_MEDIAN LISTING_SUM
for row in "${FILES[@]}"; do
  read -r name kind size seed <<<"$row"
  file="$WORK/$name.scn"
  decode_times=() xxd_times=() rss_values=()
  for ((run = 1; run <= RUNS; run++)); do
    decode_once "$file"
    read -r ns rss listing <<<"$RESULT"
    decode_times+=("$ns")
    rss_values+=("$rss")
    xxd_times+=("$(xxd_once "$file")")
  done
  decode=$(median "${decode_times[@]}")
  dump=$(median "${xxd_times[@]}")
  peak=$(printf '%s\n' "${rss_values[@]}" | sort -n | tail -1)
  DECODE_MEDIAN[$name]=$decode
  printf '%-10s %7d %12s %9s %8s %12s %12s\n' "$name" $((size / MIB)) "$(seconds "$decode")" \
    "$(seconds "$dump")" "$(ratio "$decode" "$dump")" "$peak" "$(ratio "$listing" "$MIB")"
done

echo
for row in "${FILES[@]}"; do
  read -r name _ <<<"$row"
  echo "Listing of $name after its first line: md5 ${LISTING_SUM[$name]}"
done
echo "Time of the 64 MiB decode over the 16 MiB one: $(ratio "${DECODE_MEDIAN[valid64]}" \
  "${DECODE_MEDIAN[valid16]}") (target at most 4.2)"
echo "Reference: ratio terravex/xxd at most 1.0 (goal 0.5); peak RSS at most 8192 KiB, flat."

# --- The floor: writing the listing's bytes -------------------------------------------------------
# The command-line decode (terravex -q FILE, the listing written beside the file) against dd
# writing the same number of bytes in 64 KiB blocks to the same folder, which is what the kernel's
# writes cost at the least, and against xxd of the same file; the three alternate, RUNS times
# each. Sets RESULT to the nanoseconds taken and the listing's bytes.
floor_decode_once() {
  local file=$1 dir base
  dir=$(dirname "$file")
  base=$(basename "$file" .scn)
  timed "terravex -q $file" "$TERRAVEX" -q "$file" >/dev/null
  RESULT="$ELAPSED $(stat -c %s "$dir/$base.cod")"
  rm -f "$dir/$base.cod"
}

# dd of `bytes` zero bytes in 64 KiB blocks into a new file in the folder; prints nanoseconds.
dd_once() {
  local dir=$1 bytes=$2 start end
  start=$(now_ns)
  dd if=/dev/zero of="$dir/floor.out" bs=64K count="$bytes" iflag=count_bytes status=none
  end=$(now_ns)
  rm -f "$dir/floor.out"
  echo $((end - start))
}

echo
echo "The floor: terravex -q FILE beside dd of the listing's bytes (bs=64K) and xxd FILE" \
  "(medians of $RUNS runs each, alternating)"
printf '%-10s %12s %8s %8s %12s %12s\n' file terravex_s dd_s xxd_s ratio_to_dd ratio_to_xxd
for name in valid16 random16; do
  file="$WORK/$name.scn"
  decode_times=() dd_times=() xxd_times=()
  for ((run = 1; run <= RUNS; run++)); do
    floor_decode_once "$file"
    read -r ns listing <<<"$RESULT"
    decode_times+=("$ns")
    dd_times+=("$(dd_once "$WORK" "$listing")")
    xxd_times+=("$(xxd_once "$file")")
  done
  decode=$(median "${decode_times[@]}")
  floor=$(median "${dd_times[@]}")
  dump=$(median "${xxd_times[@]}")
  printf '%-10s %12s %8s %8s %12s %12s\n' "$name" "$(seconds "$decode")" "$(seconds "$floor")" \
    "$(seconds "$dump")" "$(ratio "$decode" "$floor")" "$(ratio "$decode" "$dump")"
done
echo "Targets: valid16 at most 2.0 x dd (goal 1.5), random16 at most 2.5 x dd (goal 1.5)."

# --- The command line's progress bar --------------------------------------------------------------
# The decode of valid16 from the command line with standard error on a pseudo-terminal made by
# script(1): with the progress bar drawn there, and with -q, which draws none. Sets RESULT to the
# nanoseconds taken.
terminal_once() {
  local file=$1 option=$2 dir name
  dir=$(dirname "$file")
  name=$(basename "$file")
  timed "the command-line decode of $file" in_folder "$dir" \
    script -qec "$(printf '%q %s %q' "$TERRAVEX" "$option" "$name")" /dev/null >/dev/null
  RESULT=$ELAPSED
  rm -f "$dir/${name%.scn}.cod" "$dir/${name%.scn}.map"
}

echo
if command -v script >/dev/null; then
  bar_times=() quiet_times=()
  for ((run = 1; run <= RUNS; run++)); do
    terminal_once "$WORK/valid16.scn" ""
    bar_times+=("$RESULT")
    terminal_once "$WORK/valid16.scn" -q
    quiet_times+=("$RESULT")
  done
  bar=$(median "${bar_times[@]}")
  quiet=$(median "${quiet_times[@]}")
  echo "Command line on valid16 at a terminal: $(seconds "$bar") s with the progress bar," \
    "$(seconds "$quiet") s without (-q): ratio $(ratio "$bar" "$quiet") (target: 1.00, within" \
    "the noise)"
else
  echo "Command line with the progress bar: skipped (no script(1) here)"
fi

# --- The SVG map: the command line with and without --map, runs alternating ------------------
# One decode through the command line, with an SVG map when a name is given. Sets RESULT to the
# nanoseconds taken, the peak resident memory in KiB, the map's KiB (0 without one) and the
# checksum of the listing after its first line; the outputs are removed afterwards.
command_line_once() {
  local file=$1 svg=${2:-} dir base arguments=(-q)
  dir=$(dirname "$file")
  base=$(basename "$file" .scn)
  [ -n "$svg" ] && arguments+=("--map=$svg")
  timed "terravex ${arguments[*]} $file" \
    measure_rss "$WORK/rss" "$TERRAVEX" "${arguments[@]}" "$file" >/dev/null
  local svg_kib=0
  [ -n "$svg" ] && svg_kib=$(($(stat -c %s "$svg") / 1024))
  RESULT="$ELAPSED $(cat "$WORK/rss") $svg_kib $(tail -n +2 "$dir/$base.cod" | md5sum |
    cut -d' ' -f1)"
  rm -f "$dir/$base.cod" "$dir/$base.map" ${svg:+"$svg"}
}

echo
echo "The SVG map: the command line without and with --map (medians of $RUNS runs each)"
printf '%-10s %-8s %12s %12s %9s  %s\n' file map terravex_s peak_RSS_KiB svg_KiB \
  listing_md5_after_line_1
for name in valid16 valid64; do
  file="$WORK/$name.scn"
  declare -A times=() peaks=() sums=() svgs=()
  for ((run = 1; run <= RUNS; run++)); do
    for mode in without with; do
      svg=""
      [ $mode = with ] && svg="$WORK/$name.svg"
      command_line_once "$file" "$svg"
      read -r ns rss svg_kib sum <<<"$RESULT"
      times[$mode]+="$ns "
      peaks[$mode]=$(printf '%s\n' "$rss" "${peaks[$mode]:-0}" | sort -n | tail -1)
      svgs[$mode]=$svg_kib
      sums[$mode]=$sum
    done
  done
  for mode in without with; do
    # shellcheck disable=SC2086  # the times are a list of words
    printf '%-10s %-8s %12s %12s %9s  %s\n' "$name" "$mode" \
      "$(seconds "$(median ${times[$mode]})")" "${peaks[$mode]}" "${svgs[$mode]}" "${sums[$mode]}"
  done
  unset times peaks sums svgs
done

# --- Records for programs: the text listing beside JSON Lines, runs alternating -------------------
# One command-line decode in the given form (text or jsonl). Sets RESULT to the nanoseconds taken,
# the peak resident memory in KiB and the output's bytes; the outputs are removed afterwards.
form_once() {
  local file=$1 form=$2 dir base extension
  dir=$(dirname "$file")
  base=$(basename "$file" .scn)
  extension=cod
  [ "$form" = jsonl ] && extension=jsonl
  timed "terravex --format=$form $file" \
    measure_rss "$WORK/rss" "$TERRAVEX" -q --format="$form" "$file" >/dev/null
  RESULT="$ELAPSED $(cat "$WORK/rss") $(stat -c %s "$dir/$base.$extension")"
  rm -f "$dir/$base.$extension" "$dir/$base.map"
}

echo
echo "Records for programs: the text listing and JSON Lines of valid16 (medians of $RUNS runs" \
  "each, alternating)"
printf '%-10s %-6s %12s %12s %11s %8s\n' file form terravex_s peak_RSS_KiB output_MiB ratio
declare -A form_times=() form_peaks=() form_bytes=()
for ((run = 1; run <= RUNS; run++)); do
  for form in text jsonl; do
    form_once "$WORK/valid16.scn" "$form"
    read -r ns rss bytes <<<"$RESULT"
    form_times[$form]+="$ns "
    form_peaks[$form]=$(printf '%s\n' "$rss" "${form_peaks[$form]:-0}" | sort -n | tail -1)
    form_bytes[$form]=$bytes
  done
done
# shellcheck disable=SC2086  # the times are a list of words
text_time=$(median ${form_times[text]})
for form in text jsonl; do
  # shellcheck disable=SC2086
  form_time=$(median ${form_times[$form]})
  printf '%-10s %-6s %12s %12s %11s %8s\n' valid16 "$form" "$(seconds "$form_time")" \
    "${form_peaks[$form]}" "$(ratio "${form_bytes[$form]}" "$MIB")" "$(ratio "$form_time" "$text_time")"
done
echo "The ratio is the time over the text listing's; memory stays flat in both forms."

# --- The map and the viewer page of a 4 MiB valid file ---------------------------------------
# The command line on the same file: the plain decode, with --map and with --html, alternating
# RUNS times; then the page's size beside the listing's, and how long headless Chromium takes
# to open the page and show its first lines (skipped without the browser packages).
"$BUILD/bench/make_scenery" --kind valid --size $((4 * MIB)) --seed 4 --out "$WORK/valid4.scn"
timed_run() {
  local start end
  start=$(now_ns)
  if ! "$TERRAVEX" -q "$@" "$WORK/valid4.scn" >/dev/null; then
    echo "run_bench.sh: terravex -q $* valid4.scn failed" >&2
    exit 1
  fi
  end=$(now_ns)
  echo $((end - start))
}
plain_times=() map_times=() page_times=()
for ((run = 1; run <= RUNS; run++)); do
  plain_times+=("$(timed_run)")
  map_times+=("$(timed_run "--map=$WORK/valid4.svg")")
  page_times+=("$(timed_run "--html=$WORK/valid4.html")")
done
plain=$(median "${plain_times[@]}")
map=$(median "${map_times[@]}")
page=$(median "${page_times[@]}")
echo
echo "The map and the viewer page of valid4 (4 MiB), medians of $RUNS runs each, alternating:"
echo "  decode alone $(seconds "$plain") s, with --map $(seconds "$map") s" \
  "(+$(awk -v a="$map" -v b="$plain" 'BEGIN { printf "%.0f", (a / b - 1) * 100 }') %, target" \
  "at most +20 %), with --html $(seconds "$page") s"
echo "  listing $(($(stat -c %s "$WORK/valid4.cod") / 1024)) KiB, SVG map" \
  "$(($(stat -c %s "$WORK/valid4.svg") / 1024)) KiB, viewer page" \
  "$(($(stat -c %s "$WORK/valid4.html") / 1024)) KiB" \
  "($(ratio "$(stat -c %s "$WORK/valid4.html")" "$(stat -c %s "$WORK/valid4.cod")") of the listing)"
if opened=$(/usr/bin/python3 "$ROOT/bench/viewer_open.py" "$WORK/valid4.html" "$RUNS" 2>/dev/null); then
  echo "  headless Chromium opens the page and shows its first lines in $opened ms (median)"
else
  echo "  opening the page in headless Chromium: skipped (chromium-driver and python3-selenium" \
    "are needed)"
fi
rm -f "$WORK/valid4.cod" "$WORK/valid4.map" "$WORK/valid4.svg" "$WORK/valid4.html"

# --- The viewer page of a 16 MiB file reaches its last line ---------------------------------------
# Taller than the tallest element a browser lays out: the scroll bar's end and the position box
# must still show the listing's end (bench/viewer_end.py). A check, so a miss fails the benchmark.
echo
if TERRAVEX_NO_INSTALL=1 "$ROOT/tools/install-packages" browser >/dev/null 2>&1; then
  echo "The viewer page of valid16 (16 MiB) in headless Chromium:"
  if ! /usr/bin/python3 "$ROOT/bench/viewer_end.py" "$TERRAVEX" "$WORK/valid16.scn"; then
    echo "run_bench.sh: the page of valid16 does not reach its last line" >&2
    exit 1
  fi
else
  echo "The viewer page of valid16: skipped (chromium, chromium-driver and python3-selenium are needed)"
fi

# --- A batch N files at a time: 64 files of 1 MiB with -j 1 and -j the cores, alternating --------
# The files and the listings stand in a tmpfs folder (/dev/shm where there is one), so that the
# disk is not what bounds the batch.
CORES=$(nproc)
BATCH_FOLDER_BASE=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && BATCH_FOLDER_BASE=/dev/shm
BATCH=$(mktemp -d "$BATCH_FOLDER_BASE/terravex-batch.XXXXXX")
mkdir -p "$BATCH/in" "$BATCH/out"
batch_files=()
for ((i = 1; i <= 64; i++)); do
  "$BUILD/bench/make_scenery" --kind valid --size "$MIB" --seed "$((1000 + i))" \
    --out "$BATCH/in/f$i.scn"
  batch_files+=("$BATCH/in/f$i.scn")
done
batch_once() {
  timed "the batch with -j $1" "$TERRAVEX" -q -j "$1" -o "$BATCH/out" "${batch_files[@]}"
  RESULT=$ELAPSED
}
declare -A batch_times=()
for ((run = 1; run <= RUNS; run++)); do
  for jobs in 1 "$CORES"; do
    batch_once "$jobs"
    batch_times[$jobs]+="$RESULT "
  done
done
# shellcheck disable=SC2086  # the times are a list of words
one_at_a_time=$(median ${batch_times[1]})
# shellcheck disable=SC2086
at_once=$(median ${batch_times[$CORES]})
echo
echo "A batch of 64 files of 1 MiB into tmpfs ($BATCH_FOLDER_BASE), medians of $RUNS runs each:"
echo "  -j 1 $(seconds "$one_at_a_time") s, -j $CORES $(seconds "$at_once") s, speed-up" \
  "$(ratio "$one_at_a_time" "$at_once") (target at least" \
  "$(awk -v c="$CORES" 'BEGIN { printf "%.1f", 0.7 * (c < 8 ? c : 8) }'))"
rm -rf "$BATCH"

# --- Back to the bytes: --rebuild of valid16's JSON Lines beside xxd -r of xxd's dump -------------
"$TERRAVEX" -q --format=jsonl -c "$WORK/valid16.scn" >"$WORK/valid16.jsonl"
xxd "$WORK/valid16.scn" >"$WORK/valid16.hex"
declare -A back_times=()
for ((run = 1; run <= RUNS; run++)); do
  start=$(now_ns)
  "$TERRAVEX" -q --rebuild "$WORK/valid16.jsonl" "$WORK/rebuilt.scn"
  end=$(now_ns)
  back_times[rebuild]+="$((end - start)) "
  start=$(now_ns)
  xxd -r "$WORK/valid16.hex" "$WORK/reversed.scn"
  end=$(now_ns)
  back_times[xxd]+="$((end - start)) "
done
cmp -s "$WORK/rebuilt.scn" "$WORK/valid16.scn" || {
  echo "run_bench.sh: the rebuild of valid16 is not valid16" >&2
  exit 1
}
# shellcheck disable=SC2086
rebuild_time=$(median ${back_times[rebuild]})
# shellcheck disable=SC2086
reverse_time=$(median ${back_times[xxd]})
echo
echo "Back to the bytes of valid16 (medians of $RUNS runs each): --rebuild of its JSON Lines" \
  "($(($(stat -c %s "$WORK/valid16.jsonl") / MIB)) MiB) $(seconds "$rebuild_time") s, xxd -r of" \
  "its dump ($(($(stat -c %s "$WORK/valid16.hex") / MIB)) MiB) $(seconds "$reverse_time") s," \
  "ratio $(ratio "$rebuild_time" "$reverse_time")"
rm -f "$WORK/valid16.jsonl" "$WORK/valid16.hex" "$WORK/rebuilt.scn" "$WORK/reversed.scn"

# --- Back to the bytes: --patch of valid16's listing beside the decode that wrote it --------------
# The listing unedited, and with one byte of a point (type 40) edited, which lists the patched
# file once more; each beside the command-line decode writing the listing, runs alternating.
"$TERRAVEX" -q -c "$WORK/valid16.scn" >"$WORK/valid16.cod"
sed -E '0,/(\| 40 )[0-9A-E]([0-9A-F]) /s//\1F\2 /' "$WORK/valid16.cod" >"$WORK/edited16.cod"
declare -A patch_times=()
for ((run = 1; run <= RUNS; run++)); do
  for listing in valid16 edited16; do
    timed "--patch with $listing.cod" "$TERRAVEX" -q --patch "$WORK/valid16.scn" \
      "$WORK/$listing.cod" "$WORK/patched.scn"
    patch_times[$listing]+="$ELAPSED "
  done
  timed "the decode of valid16" sh -c "'$TERRAVEX' -q -c '$WORK/valid16.scn' >'$WORK/decoded.cod'"
  patch_times[decode]+="$ELAPSED "
done
cmp -s "$WORK/patched.scn" "$WORK/valid16.scn" && {
  echo "run_bench.sh: the edited listing patched no byte" >&2
  exit 1
}
# shellcheck disable=SC2086
unedited_time=$(median ${patch_times[valid16]})
# shellcheck disable=SC2086
edited_time=$(median ${patch_times[edited16]})
# shellcheck disable=SC2086
listing_time=$(median ${patch_times[decode]})
echo "--patch of valid16's listing ($(($(stat -c %s "$WORK/valid16.cod") / MIB)) MiB, medians of" \
  "$RUNS runs each): unedited $(seconds "$unedited_time") s, one byte edited" \
  "$(seconds "$edited_time") s, the decode writing it $(seconds "$listing_time") s; ratios" \
  "$(ratio "$unedited_time" "$listing_time") and $(ratio "$edited_time" "$listing_time")"
rm -f "$WORK/valid16.cod" "$WORK/edited16.cod" "$WORK/decoded.cod" "$WORK/patched.scn"

# --- Comparing two files: --diff beside decoding both ---------------------------------------------
# valid16 against a copy with one record inserted in the middle, and against one with one record
# in a hundred changed; each beside the decode of both files to standard output (-q -c), runs
# alternating: the report alone, with the map of the changes (--map=FILE.svg) and with the page
# (--html=FILE.html). --diff exits with 1 when the records differ, as they do here.
for edit in insert change; do
  "$BUILD/bench/make_scenery" --kind valid --size $((16 * MIB)) --seed 16 --edit "$edit" \
    --out "$WORK/valid16-$edit.scn"
done
decode_both() { "$TERRAVEX" -q -c "$1" >/dev/null && "$TERRAVEX" -q -c "$2" >/dev/null; }
# The outputs beside the report: none, the map, the page.
DIFF_FORMS=("report" "map --map=$WORK/diff.svg" "page --html=$WORK/diff.html")
diff_of() {
  local status=0
  measure_rss "$WORK/rss" "$TERRAVEX" --diff "$@" >"$WORK/diff.out" || status=$?
  [ $status -eq 1 ]
}
echo
echo "Comparing two files: terravex --diff of valid16 beside decoding both (medians of $RUNS runs" \
  "each; target: at most 3 x decoding both)"
for edit in insert change; do
  other="$WORK/valid16-$edit.scn"
  declare -A form_times=() form_peaks=()
  both_times=()
  for ((run = 1; run <= RUNS; run++)); do
    timed "the decode of valid16 and valid16-$edit" decode_both "$WORK/valid16.scn" "$other"
    both_times+=("$ELAPSED")
    for form in "${DIFF_FORMS[@]}"; do
      read -r name option <<<"$form"
      # shellcheck disable=SC2086
      timed "the --diff $name against valid16-$edit" diff_of $option "$WORK/valid16.scn" "$other"
      form_times[$name]+=" $ELAPSED"
      # The last line: time writes the status of a command that failed before it.
      rss=$(tail -n 1 "$WORK/rss")
      [ "$rss" -gt "${form_peaks[$name]:-0}" ] && form_peaks[$name]=$rss
    done
  done
  both_time=$(median "${both_times[@]}")
  echo "  $edit: decoding both $(seconds "$both_time") s, report $(wc -l <"$WORK/diff.out") lines"
  for form in "${DIFF_FORMS[@]}"; do
    read -r name option <<<"$form"
    # shellcheck disable=SC2086
    diff_time=$(median ${form_times[$name]})
    shown=${option/$WORK\//}
    echo "    --diff ${shown:-(report alone)}: $(seconds "$diff_time") s," \
      "ratio $(ratio "$diff_time" "$both_time"), peak RSS ${form_peaks[$name]} KiB"
  done
  echo "    sizes: map $(($(stat -c %s "$WORK/diff.svg") / 1024)) KiB," \
    "page $(($(stat -c %s "$WORK/diff.html") / 1024)) KiB"
  unset form_times form_peaks
done
rm -f "$WORK/valid16-insert.scn" "$WORK/valid16-change.scn" "$WORK/diff.out" "$WORK/diff.svg" \
  "$WORK/diff.html"

# --- The schema of the JSON Lines: how fast Debian's jsonschema validates them --------------------
# The JSON Lines of a generated 128 KiB valid file checked against doc/records.schema.json by
# /usr/bin/python3's jsonschema (bench/schema_speed.py: the lines parsed first, the best of three
# passes timed); a line that does not validate fails the benchmark.
echo
if /usr/bin/python3 -c "import jsonschema" 2>/dev/null; then
  "$BUILD/bench/make_scenery" --kind valid --size $((128 * 1024)) --seed 35 --out "$WORK/valid128k.scn"
  "$TERRAVEX" -q -c --format=jsonl "$WORK/valid128k.scn" >"$WORK/valid128k.jsonl"
  echo "The schema of the JSON Lines, validated by jsonschema (target: at least 10,000 lines/s):"
  echo "  valid128k: $(/usr/bin/python3 "$ROOT/bench/schema_speed.py" "$ROOT/doc/records.schema.json" \
    "$WORK/valid128k.jsonl" 3), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  rm -f "$WORK/valid128k.scn" "$WORK/valid128k.jsonl"
else
  echo "The schema of the JSON Lines: skipped (python3-jsonschema is needed)"
fi

# --- Beside a baseline: the same runs by another build, alternating --------------------------------
# One run of a program in its own folder with the date fixed, so that both programs' outputs can
# be compared whole. Sets RESULT to the nanoseconds taken and the checksum of every file written.
baseline_once() {
  local program=$1 dir=$2
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  timed "$program $*" in_folder "$dir" env SOURCE_DATE_EPOCH=0 "$program" -q -o . "$@" >/dev/null
  RESULT="$ELAPSED $(cd "$dir" && cat -- * | md5sum | cut -d' ' -f1)"
}

if [ -n "${BENCH_BASELINE:-}" ]; then
  echo
  echo "Beside the baseline $BENCH_BASELINE (medians of $RUNS runs each, alternating):"
  printf '%-10s %-16s %10s %12s %7s  %s\n' file run this_s baseline_s ratio outputs
  RUNS_BESIDE=(
    "valid16 listing"
    "random16 listing"
    "valid16 --map=m.svg"
    "valid16 --format=jsonl"
  )
  for row in "${RUNS_BESIDE[@]}"; do
    read -r name option <<<"$row"
    arguments=("$WORK/$name.scn")
    [ "$option" != listing ] && arguments=("$option" "${arguments[@]}")
    declare -A times=() sums=()
    for ((run = 1; run <= RUNS; run++)); do
      for side in this baseline; do
        program=$TERRAVEX
        [ $side = baseline ] && program=$BENCH_BASELINE
        baseline_once "$program" "$WORK/beside-$side" "${arguments[@]}"
        read -r ns sum <<<"$RESULT"
        times[$side]+="$ns "
        sums[$side]=$sum
      done
    done
    same=identical
    [ "${sums[this]}" = "${sums[baseline]}" ] || same=DIFFERENT
    # shellcheck disable=SC2086  # the times are a list of words
    this=$(median ${times[this]}) baseline=$(median ${times[baseline]})
    printf '%-10s %-16s %10s %12s %7s  %s\n' "$name" "$option" "$(seconds "$this")" \
      "$(seconds "$baseline")" "$(ratio "$this" "$baseline")" "$same"
    unset times sums
  done
  rm -rf "$WORK/beside-this" "$WORK/beside-baseline"
fi

if [ "$MICRO_TIME" != 0 ]; then
  echo
  echo "Micro-benchmarks:"
  "$BUILD/bench/micro_bench" --benchmark_min_time="$MICRO_TIME" --benchmark_min_warmup_time=0.1
fi
