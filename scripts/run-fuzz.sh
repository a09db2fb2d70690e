#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own folder and runs each for a bounded time:
#   ./scripts/run-fuzz.sh [SECONDS_PER_TARGET [media|show|qlab ...]]
# FUZZ_JOBS (default 2) fuzzes each target in that many processes at once.
# The media reader starts from the formats the tests generate (made here with sox and ffmpeg), the show
# decoder from documents the program writes, the workspace reader from the importer tests' workspaces and
# crafted files. Corpora grow across runs in build-fuzz/fuzz/corpus; what a target finds is written to
# build-fuzz/fuzz/findings and ends the run with a failure.
set -uo pipefail
seconds="${1:-120}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(media show qlab)
fuzzJobs="${FUZZ_JOBS:-2}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build-fuzz"
jobs="${JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" -j "$jobs" --target qv_fuzz_media qv_fuzz_show qv_fuzz_show_seeds qv_fuzz_qlab qv_fuzz_qlab_seeds || exit 1

work="$build/fuzz"
seeds="$work/seeds"
mkdir -p "$seeds/media" "$seeds/show" "$seeds/qlab" "$work/corpus/media" "$work/corpus/show" "$work/corpus/qlab" \
  "$work/findings"

# Media seeds: a short master in every format the tests read.
if [ -z "$(ls -A "$seeds/media")" ]; then
  master="$seeds/master.wav"
  sox -n -r 44100 -c 2 -b 16 "$master" synth 0.3 sine 60-6000 sine 5000-100 vol 0.5
  m="$seeds/media"
  sox "$master" "$m/pcm.wav"; sox "$master" -b 24 "$m/pcm.aiff"; sox "$master" "$m/t.flac"; sox "$master" "$m/pcm.caf"
  sox "$master" -r 8000 -c 1 -e gsm-full-rate "$m/gsm.wav"; sox "$master" -e ima-adpcm "$m/ima.wav"
  sox -n -r 44100 -c 1 -b 16 "$m/click.wav" synth 10s sine 1000
  for encoding in "vorbis.ogg:-c:a libvorbis" "t.opus:-c:a libopus" "44k.mp3:-c:a libmp3lame" \
              "22k.mp3:-ar 22050 -c:a libmp3lame" "24k.mp3:-ar 24000 -c:a libmp3lame" "t.m4a:-c:a aac" \
              "adts.aac:-c:a aac" "vorbis.webm:-c:a libvorbis" "opus.webm:-c:a libopus" "flac.mka:-c:a flac" \
              "flac.oga:-c:a flac" "mp3-in.wav:-c:a libmp3lame -f wav" "t.mp2:-c:a mp2" \
              "mono.mp3:-ac 1 -c:a libmp3lame -write_xing 0"; do
    # shellcheck disable=SC2086
    ffmpeg -hide_banner -loglevel error -y -i "$master" ${encoding#*:} "$m/${encoding%%:*}" || exit 1
  done
  rm -f "$master"
fi
[ -n "$(ls -A "$seeds/show")" ] || "$build/fuzz/qv_fuzz_show_seeds" "$seeds/show" || exit 1
[ -n "$(ls -A "$seeds/qlab")" ] || "$build/fuzz/qv_fuzz_qlab_seeds" "$seeds/qlab" || exit 1

export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
for target in "${targets[@]}"; do
  echo "== qv_fuzz_$target for ${seconds}s in $fuzzJobs processes"
  # A damaged file can make a codec library rebuild its state on every packet: seconds under the
  # sanitizers, so only a minute counts as a hang.
  (cd "$work" && "$build/fuzz/qv_fuzz_$target" -fork="$fuzzJobs" -max_total_time="$seconds" -timeout=60 \
    -report_slow_units=60 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$target-" "$work/corpus/$target" "$seeds/$target" 2>&1 |
    grep -v 'NEW_FUNC\|^"' | tail -n 12) || status=1
done
if [ -n "$(ls -A "$work/findings")" ]; then
  echo "findings:"; ls -l "$work/findings"; status=1
fi
exit $status
