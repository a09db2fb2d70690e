#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Idempotent: packages already present are skipped; runs as root or through sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  # interface toolkit
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  # video on stage screens (Qt Multimedia on GStreamer), Bluetooth companion, credential storage
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav qt6-connectivity-dev qtkeychain-qt6-dev
  # MIDI, service advertising, property lists
  libasound2-dev libavahi-client-dev libplist-dev
  # update feed signatures (Ed25519)
  libsodium-dev
  # model
  nlohmann-json3-dev libsimdjson-dev
  # audio files, conversion, time-pitch, FFT
  libsndfile1-dev libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  librubberband-dev libfftw3-dev
  # audio devices and the private test server
  libpulse-dev pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
  # the real program in a real window for the tests: a virtual X server and its scripted operator
  xvfb xdotool
  # a window manager with title bars and a panel's margin, for the tests of windows on a real desktop, and
  # the reader of the properties it announces
  openbox x11-utils
  # desktop integration: the launcher entry and the show document type (install-desktop.sh)
  desktop-file-utils shared-mime-info
  # the program's own faces (loaded by file: src/shell/theme/QVFonts.cpp)
  fonts-dejavu-core fonts-dejavu-extra
  # test fixtures (tone and file generation); a second font set, a desktop's other fonts, for the tests
  # that check the stage display and the scoreboard keep their margins whatever the desktop has installed
  sox libsox-fmt-all ffmpeg fonts-noto-mono fonts-urw-base35
  # benchmarks: a companion's burst on the LAN host (ab, bench/control_hosts)
  apache2-utils
  # benchmarks: real recordings to judge the time-stretcher's sound by (music loops; spoken words)
  sonic-pi-samples alsa-utils
  # the codecs' own reference decoders: the real-file corpus check (make test-media), Vorbis placement tests
  libvorbis-dev libopusfile-dev
  # fuzzing (make fuzz): clang's libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
