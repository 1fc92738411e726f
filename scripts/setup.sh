#!/usr/bin/env bash
# Installs every Debian package that building, testing and running MOKAN needs.
# Idempotent; run as root or through sudo on Debian 12.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sox
  # the yardstick of the render benchmarks: Rubber Band's command-line tool
  rubberband-cli
  # engine
  libsndfile1-dev librubberband-dev
  # graphics, window, fonts
  libstb-dev dpf-source libx11-dev libgl-dev libglx-dev libgl1-mesa-dri mesa-utils fonts-roboto-unhinted
  # VST3 SDK sources; JUCE's hosting code and what it builds against (the VST3 test host)
  juce-modules-source-data libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
  libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  # standalone application
  librtaudio-dev librtmidi-dev libinih-dev zenity xdg-utils
  # the application tests: a JACK server with a dummy driver, and JACK's development files (RtAudio and RtMidi
  # then build on JACK 2 instead of JACK 1, whose library conflicts with it)
  jackd2 libjack-jackd2-dev
  # headless window tests (libxfixes-dev: the pointer image, read back by the cursor test)
  xvfb xauth libxfixes-dev xfonts-base x11-xkb-utils xkb-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
echo "setup: installed ${missing[*]}"
