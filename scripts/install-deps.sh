#!/usr/bin/env bash
# Installs every Debian package Sonvale Audio Editor needs to build, test and benchmark.
# Fast when everything is already present: dpkg is asked first and apt only runs for what is missing.
set -euo pipefail

packages=(
  # compiler tools and build system
  build-essential cmake ninja-build ccache pkg-config git python3
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # user interface (qt6-base-dev also brings Qt Network and its TLS backend), with the offscreen and X11
  # platform plugins, the SVG icon engine, and lupdate for the translation template
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins libgl-dev
  # decoding
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
  # encoders
  libsndfile1-dev libmp3lame-dev libflac-dev libvorbis-dev libogg-dev libopus-dev libopusenc-dev
  # reading and writing tags and cover pictures
  libtag1-dev
  # signal processing
  libebur128-dev libsoxr-dev libfftw3-dev
  # sound output and capture, and the private sound server the player's and capture's tests start
  portaudio19-dev libpulse-dev pulseaudio pulseaudio-utils libasound2-plugins
  # tools the tests and benchmarks compare against or make material with
  ffmpeg sox flac lame vorbis-tools opus-tools musepack-tools
  # the certificates of the update check's local HTTPS test server
  openssl
  # GUI checks on a real X server, with the same fonts everywhere, clicks and screenshots
  xvfb xauth fonts-dejavu-core xdotool imagemagick
  # the start-up benchmark watches the X server for the window being mapped
  libxcb1-dev
  # packaging: the .deb's runtime dependencies (dpkg-shlibdeps, which reads ELF files with `file`) and the
  # validators of the installed desktop entry and AppStream metadata
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
