#!/usr/bin/env bash
# Builds the decode fuzzer with clang into build-fuzz, makes the seeds afresh in build-fuzz/seeds
# and fuzzes whole decodes for FUZZ_SECONDS (default 300), from those seeds and the committed
# ones of fuzz/corpus (which the suite replays; FUZZ_REFRESH_SEEDS=1 rewrites them). Inputs
# that broke a rule, crashed, hung or leaked land in fuzz/findings/; new interesting inputs go to
# build-fuzz/corpus, so the committed seeds stay small. FUZZ_JOBS runs that many fuzzing
# processes at once (default 1).
# A finding, once mended, is kept in fuzz/regressions/, which fuzz_regression_test replays.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS=${FUZZ_SECONDS:-300}
FUZZ_JOBS=${FUZZ_JOBS:-1}
BUILD=build-fuzz
MAX_LEN=16384           # bytes of answers and scenery per input
TIMEOUT_SECONDS=10      # one input running longer than this is a hang
RSS_LIMIT_MB=2048

# `make fuzz` installs what is missing; run on its own, this only checks and says what to install.
TERRAVEX_NO_INSTALL=1 tools/install-packages tool fuzz

cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DTERRAVEX_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)"

seeds="$BUILD/seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
"$BUILD/make_corpus" "$seeds"
for sample in samples/*.scn samples/*.SCN samples/*.sc1 samples/*.SC1; do
  [ -f "$sample" ] || continue
  case "$sample" in *.sc1 | *.SC1) type=SC1 ;; *) type=SCN ;; esac
  { printf '%s\n1\n99999\n' "$type"; head -c $((MAX_LEN - 16)) "$sample"; } \
    >"$seeds/sample-$(basename "$sample")"
  # A blank after the type asks the harness to draw the SVG map as well.
  { printf '%s \n1\n99999\n' "$type"; head -c $((MAX_LEN - 16)) "$sample"; } \
    >"$seeds/map-sample-$(basename "$sample")"
done
if [ "${FUZZ_REFRESH_SEEDS:-0}" = 1 ]; then cp "$seeds"/* fuzz/corpus/; fi

mkdir -p fuzz/findings "$BUILD/corpus"
root=$(pwd)
args=(-max_total_time="$FUZZ_SECONDS" -max_len="$MAX_LEN" -timeout="$TIMEOUT_SECONDS"
  -rss_limit_mb="$RSS_LIMIT_MB" -artifact_prefix="$root/fuzz/findings/" -print_final_stats=1)
if [ "$FUZZ_JOBS" -gt 1 ]; then
  # Every worker runs one job for the whole time; their logs are build-fuzz/fuzz-<n>.log.
  args+=(-jobs="$FUZZ_JOBS" -workers="$FUZZ_JOBS")
fi
cd "$BUILD"
./decode_fuzzer "${args[@]}" corpus seeds "$root/fuzz/corpus"

# The readers that go back to the bytes, BACK_FUZZ_SECONDS each (default 60): --patch's listing
# reader and --rebuild's JSON reader, seeded with the listings and JSON Lines of the samples and
# of generated files and with their kept cases (fuzz/regressions-patch, -rebuild, which
# back_to_bytes_replay_test replays), edited line by line as well as byte by byte.
BACK_FUZZ_SECONDS=${BACK_FUZZ_SECONDS:-60}
BACK_MAX_LEN=262144  # a sample's JSON Lines with room for edits
./make_back_corpus corpus-patch-seeds corpus-rebuild-seeds "$root"/samples/*.[sS][cC][nN1]
for reader in patch rebuild; do
  mkdir -p "corpus-$reader"
  ./"${reader}_fuzzer" -max_total_time="$BACK_FUZZ_SECONDS" -max_len="$BACK_MAX_LEN" \
    -timeout="$TIMEOUT_SECONDS" -rss_limit_mb="$RSS_LIMIT_MB" \
    -artifact_prefix="$root/fuzz/findings/$reader-" -print_final_stats=1 \
    "corpus-$reader" "corpus-$reader-seeds" "$root/fuzz/regressions-$reader"
done
