#!/usr/bin/env bash
# The real-file corpus of `make test-media`: sound files that nobody here made, from Debian's packages of
# sound themes, speech prompts, drum kits, sample packs and game music, plus FFmpeg transcodes of them into
# the formats those packages lack, and files cut by stream copy. Everything lands in a cache folder outside
# the repository, kept between runs: a second run downloads and transcodes nothing.
#
#   scripts/media-corpus.sh [CHECKER]   fetch and transcode; then run CHECKER on the corpus's file list
#
# The cache: $QV_MEDIA_CORPUS, else ${XDG_CACHE_HOME:-~/.cache}/quorvales-media-corpus. Needs apt-get,
# dpkg-deb and ffmpeg (scripts/install-deps.sh); runs as any user (apt-get download writes no system state).
set -euo pipefail

cache="${QV_MEDIA_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvales-media-corpus}"
debs="$cache/debs"
unpacked="$cache/unpacked"
made="$cache/transcodes"
cuts="$cache/cut-sources"
list="$cache/corpus.txt"
mkdir -p "$debs" "$unpacked" "$made" "$cuts"

# Package, and how many of its sound files to take at most (sorted by path, so the pick is stable).
packages=(
  "sound-theme-freedesktop 100"   # desktop events, Ogg Vorbis
  "oxygen-sounds 100"             # desktop events, Ogg Vorbis
  "deepin-sound-theme 100"        # desktop events, WAV
  "lomiri-sounds 60"              # ringtones and notifications, Ogg Vorbis, minutes long
  "psi-plus-sounds 100"           # chat alerts, WAV
  "bucklespring-data 30"          # keyboard clicks, very short WAV
  "alsa-utils 20"                 # speaker test voices, WAV
  "asterisk-core-sounds-en-wav 40" # speech prompts, 8 kHz WAV
  "asterisk-core-sounds-en-gsm 20" # speech prompts, raw GSM
  "hydrogen-data 60"              # drum kit samples, FLAC and WAV
  "drascula-music 10"             # game music, Ogg Vorbis, minutes long
  "lmms-common 240"               # instrument and drum samples, Ogg Vorbis (old encoders' page layouts), FLAC
)

if ! apt-cache show sound-theme-freedesktop >/dev/null 2>&1; then
  echo "media-corpus: the package lists are empty; run 'apt-get update' first" >&2
  exit 1
fi

for entry in "${packages[@]}"; do
  read -r pkg _ <<<"$entry"
  if [ ! -e "$unpacked/$pkg/.done" ]; then
    echo "media-corpus: fetching $pkg"
    (cd "$debs" && ls "${pkg}"_*.deb >/dev/null 2>&1 || apt-get download -q "$pkg" 2>&1 | grep -v "unsandboxed" >&2 || true)
    rm -rf "${unpacked:?}/$pkg"
    mkdir -p "$unpacked/$pkg"
    dpkg-deb -x "$(ls "$debs/${pkg}"_*.deb | head -1)" "$unpacked/$pkg"
    touch "$unpacked/$pkg/.done"
  fi
done

sound='.*\.\(wav\|ogg\|oga\|flac\|mp3\|mp2\|gsm\|aif\|aiff\|au\|opus\|m4a\|caf\|w64\|wv\|ac3\|wma\)$'
real="$(mktemp)"
trap 'rm -f "$real"' EXIT
for entry in "${packages[@]}"; do
  read -r pkg most <<<"$entry"
  find "$unpacked/$pkg" -type f -iregex "$sound" -size +0 | LC_ALL=C sort | awk -v most="$most" 'NR <= most' >>"$real"
done

# Sources of the transcodes: real files picked by what they are (rate, channels, length), found by ffprobe.
pick() { # pick PATTERN COUNT: real files whose "rate channels seconds" line matches PATTERN
  local pattern="$1" count="$2" n=0
  while read -r f; do
    [ "$n" -lt "$count" ] || break
    desc="$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels:format=duration \
      -of default=nw=1:nk=1 "$f" 2>/dev/null | tr '\n' ' ')"
    if [[ "$desc" =~ $pattern ]]; then
      echo "$f"
      n=$((n + 1))
    fi
  done <"$real"
}

transcode() { # transcode NAME FFMPEG-ARGS... : made once, kept in the cache
  local name="$1"
  shift
  [ -s "$made/$name" ] && return 0
  if ! ffmpeg -v error -nostdin -y "$@" "$made/$name.part.${name##*.}" 2>/dev/null; then
    echo "media-corpus: could not make $name" >&2
    rm -f "$made/$name.part.${name##*.}"
    return 0
  fi
  mv "$made/$name.part.${name##*.}" "$made/$name"
}

if [ ! -e "$made/.done-3" ]; then
  echo "media-corpus: making transcodes"
  mapfile -t stereo < <(pick '^44100 2 ([3-9]|[1-9][0-9])' 8)   # stereo, 44.1 kHz, 3 s or more
  mapfile -t long < <(pick '^4[48][01]00 2 ([6-9][0-9]|[1-9][0-9][0-9])' 3) # a minute or more
  mapfile -t short < <(pick '^[0-9]+ [12] 0\.[0-9]' 4)            # under a second
  mapfile -t mono < <(pick '^[0-9]+ 1 ' 8)
  [ ${#stereo[@]} -gt 0 ] || { echo "media-corpus: no stereo source found" >&2; exit 1; }
  ffmpeg -v error -nostdin -y -f lavfi -i "color=c=gray:s=320x320,noise=alls=100:allf=t" -frames:v 1 "$made/cover.png"
  i=0
  for f in "${stereo[@]}" "${long[@]}" "${short[@]}"; do
    i=$((i + 1))
    b="t$i-$(basename "${f%.*}")"
    transcode "$b.m4a" -i "$f" -c:a aac -b:a 160k
    transcode "$b.aac" -i "$f" -c:a aac -b:a 128k -f adts
    transcode "$b-cbr.mp3" -i "$f" -c:a libmp3lame -b:a 192k
    transcode "$b-vbr.mp3" -i "$f" -c:a libmp3lame -q:a 4
    transcode "$b-noxing.mp3" -i "$f" -c:a libmp3lame -b:a 128k -write_xing 0
    transcode "$b-cover.mp3" -i "$f" -i "$made/cover.png" -map 0:a -map 1:v -c:a libmp3lame -q:a 2 -c:v png \
      -id3v2_version 3 -disposition:v attached_pic
    transcode "$b.opus" -i "$f" -c:a libopus -b:a 96k
    transcode "$b-24.flac" -i "$f" -c:a flac -sample_fmt s32 -bits_per_raw_sample 24
    transcode "$b.aiff" -i "$f" -c:a pcm_s16be
    transcode "$b-pcm.caf" -i "$f" -c:a pcm_s24le
    transcode "$b-alac.caf" -i "$f" -c:a alac
    transcode "$b.w64" -i "$f" -c:a pcm_f32le
    transcode "$b.ogg" -i "$f" -c:a libvorbis -q:a 4
  done
  i=0
  for f in "${mono[@]}" "${stereo[@]:0:4}"; do
    i=$((i + 1))
    b="r$i-$(basename "${f%.*}")"
    for rate in 8000 12000 16000 24000; do
      transcode "$b-in$rate.opus" -i "$f" -ar "$rate" -c:a libopus -b:a 48k
    done
    transcode "$b-96k.flac" -i "$f" -ar 96000 -c:a flac -sample_fmt s32 -bits_per_raw_sample 24
    transcode "$b-22k.mp3" -i "$f" -ar 22050 -c:a libmp3lame -q:a 5
    transcode "$b-11k.wav" -i "$f" -ar 11025 -c:a pcm_u8
  done
  # The other encodings and containers the program opens, from a few sources each.
  i=0
  for f in "${stereo[@]:0:3}" "${short[@]:0:1}"; do
    i=$((i + 1))
    b="e$i-$(basename "${f%.*}")"
    transcode "$b-ima.wav" -i "$f" -c:a adpcm_ima_wav
    transcode "$b-ms.wav" -i "$f" -c:a adpcm_ms
    transcode "$b-ulaw.wav" -i "$f" -c:a pcm_mulaw
    transcode "$b-alaw.wav" -i "$f" -c:a pcm_alaw
    transcode "$b-gsm.wav" -i "$f" -ar 8000 -ac 1 -c:a libgsm_ms
    transcode "$b-float.wav" -i "$f" -c:a pcm_f32le
    transcode "$b-24.wav" -i "$f" -c:a pcm_s24le
    transcode "$b-float.aiff" -i "$f" -c:a pcm_f32be
    transcode "$b.au" -i "$f" -c:a pcm_s16be
    transcode "$b-opus.webm" -i "$f" -c:a libopus
    transcode "$b-vorbis.webm" -i "$f" -c:a libvorbis
    transcode "$b-flac.mka" -i "$f" -c:a flac
    transcode "$b-flac.oga" -i "$f" -c:a flac
    transcode "$b.ac3" -i "$f" -c:a ac3
    transcode "$b.mp2" -i "$f" -c:a mp2
    transcode "$b.wma" -i "$f" -c:a wmav2
    transcode "$b-mp3.wav" -i "$f" -c:a libmp3lame -f wav
  done
  # Surround made of six and eight real files, one on each channel.
  if [ ${#stereo[@]} -ge 4 ] && [ ${#mono[@]} -ge 4 ]; then
    six=(-i "${stereo[0]}" -i "${stereo[1]}" -i "${stereo[2]}")
    merge6='[0][1][2]amerge=inputs=3,atrim=end=8[a]'
    transcode "s51.opus" "${six[@]}" -filter_complex "$merge6" -map '[a]' -ac 6 -channel_layout 5.1 -c:a libopus -b:a 256k
    transcode "s51.ogg" "${six[@]}" -filter_complex "$merge6" -map '[a]' -channel_layout 5.1 -c:a libvorbis
    transcode "s51.m4a" "${six[@]}" -filter_complex "$merge6" -map '[a]' -channel_layout 5.1 -c:a aac -b:a 384k
    transcode "s51.flac" "${six[@]}" -filter_complex "$merge6" -map '[a]' -channel_layout 5.1 -c:a flac
    eight=(-i "${stereo[0]}" -i "${stereo[1]}" -i "${stereo[2]}" -i "${stereo[3]}")
    merge8='[0][1][2][3]amerge=inputs=4,atrim=end=8[a]'
    transcode "s71.wav" "${eight[@]}" -filter_complex "$merge8" -map '[a]' -channel_layout 7.1 -c:a pcm_s16le
    transcode "s71.flac" "${eight[@]}" -filter_complex "$merge8" -map '[a]' -channel_layout 7.1 -c:a flac
    transcode "s71.opus" "${eight[@]}" -filter_complex "$merge8" -map '[a]' -channel_layout 7.1 -c:a libopus -b:a 384k
  fi
  touch "$made/.done-3"
fi

# Files trimmed by stream copy (`ffmpeg -ss X -i F -c copy`, the usual cut without re-encoding), which keep
# what the codec stated of their source: FLAC its STREAMINFO and frame numbers, Ogg Opus a start before time 0,
# MP3 a LAME tag without padding. Their sources are kept apart, out of the list.
cutsource() { # cutsource NAME FFMPEG-ARGS... : a file to cut, made once
  [ -s "$cuts/$1" ] && return 0
  local name="$1"
  shift
  if ! ffmpeg -v error -nostdin -y "$@" "$cuts/$name" 2>/dev/null; then
    echo "media-corpus: could not make $name" >&2
    rm -f "$cuts/$name"
  fi
}
if [ ! -e "$made/.done-cuts-1" ]; then
  echo "media-corpus: making stream copy cuts"
  cutsource noise-8s.flac -f lavfi -i "anoisesrc=r=44100:d=8:seed=7:a=0.5" -ac 2 -c:a flac
  cutsource noise-8s.oga -i "$cuts/noise-8s.flac" -c copy
  cutsource noise-20s.opus -f lavfi -i "anoisesrc=r=48000:d=20:seed=7:a=0.5" -ac 2 -c:a libopus
  cutsource noise-60s.mp3 -f lavfi -i "anoisesrc=r=44100:d=60:seed=7:a=0.3" -ac 2 -c:a libmp3lame -q:a 4
  transcode "cut-noise.flac" -ss 2.2 -i "$cuts/noise-8s.flac" -c copy
  transcode "cut-noise-both-ends.flac" -ss 2.2 -i "$cuts/noise-8s.flac" -t 4.5 -c copy
  transcode "cut-noise-flac.oga" -ss 2.2 -i "$cuts/noise-8s.flac" -c copy
  transcode "cut-noise-oga.oga" -ss 2.2 -i "$cuts/noise-8s.oga" -c copy
  transcode "cut-noise-both-ends.oga" -ss 2.2 -i "$cuts/noise-8s.flac" -t 4.5 -c copy
  transcode "cut-noise.opus" -ss 10.7 -i "$cuts/noise-20s.opus" -t 5 -c copy
  transcode "cut-noise.mp3" -ss 20.5 -i "$cuts/noise-60s.mp3" -t 30 -c copy
  touch "$made/.done-cuts-1"
fi

# Ogg Vorbis cut by stream copy takes its granule positions from FFmpeg's stamps, which jump where the block
# size changes (and so do those of an FFmpeg encode from Vorbis, which the cut may come from): they drift from
# the packets, and libvorbisfile ends the cut by the last two pages. A cut from later than a page start keeps
# its source's end, which counts from before the cut's first frame.
if [ ! -e "$made/.done-cuts-2" ]; then
  echo "media-corpus: making Ogg Vorbis stream copy cuts"
  pluck="aevalsrc='0.5*sin(2*PI*440*t)*exp(-8*mod(t\\,0.37))|0.5*sin(2*PI*660*t)*exp(-8*mod(t\\,0.37))':s=44100:d=10"
  cutsource pluck-short-pages.ogg -f lavfi -i "$pluck" -c:a libvorbis -q:a 3 -page_duration 100000
  cutsource pluck-from-vorbis.ogg -i "$cuts/pluck-short-pages.ogg" -c:a libvorbis -q:a 3
  transcode "cut-pluck-drift.ogg" -ss 1.1 -i "$cuts/pluck-from-vorbis.ogg" -t 3 -c copy
  transcode "cut-pluck-drift-early.ogg" -ss 3.3 -i "$cuts/pluck-from-vorbis.ogg" -t 3 -c copy
  for alarm in "$made"/t*"-Alarm clock.ogg"; do # an FFmpeg encode of a real Vorbis file
    [ -s "$alarm" ] && transcode "cut-alarm-clock.ogg" -ss 0.4 -i "$alarm" -t 2.9 -c copy
    break
  done
  track12="$unpacked/drascula-music/usr/share/scummvm/drascula/audio/track12.ogg"
  if [ -s "$track12" ]; then transcode "cut-track12-to-end.ogg" -ss 1.3 -i "$track12" -c copy; fi
  touch "$made/.done-cuts-2"
fi

{
  cat "$real"
  find "$made" -type f ! -name '*.png' ! -name '.done*' ! -name '*.part.*' | LC_ALL=C sort
} >"$list"
echo "media-corpus: $(wc -l <"$real") real files and $(($(wc -l <"$list") - $(wc -l <"$real"))) transcodes in $cache"

if [ $# -ge 1 ]; then
  exec "$1" "$list"
fi
