#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Safe to run again: when everything is present it only checks.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libminizip-dev
  libtinyxml2-dev libcurl4-openssl-dev libssl-dev
  rapidjson-dev libfmt-dev libflatbuffers-dev flatbuffers-compiler
  libtinyobjloader-dev libxxhash-dev libsdl2-dev
  libepoxy-dev libegl-dev libegl1 libegl-mesa0 libgl1-mesa-dri libgbm1
  xvfb xauth strace  # strace: the start-up benchmarks find the files a run of the program reads
  libfontconfig-dev fonts-dejavu-core  # system-font text: font lookup by name, and the sans face it falls back to
  fonts-droid-fallback  # a face with the Chinese and Japanese letters the bundled font lacks
  fonts-nanum  # a face with the Korean letters, which the faces above lack
  libopenal-dev libsndfile1-dev # engine audio: OpenAL playback (openal-soft) and decoding to PCM
  libsecret-1-dev gnome-keyring dbus dbus-daemon libexpat1-dev  # password keyring (and a private one for tests); legacy scores XML
  imagemagick  # remakes the image fixtures with a decoder that is not ours (tests/fixtures/images/make-compressed.sh)
  tesseract-ocr  # reads the words of the program's pictures in the window checks (tests/app)
  xdotool  # the window system's own clicks, keys and resize requests in the program checks (tests/app)
  libxdamage1  # the program checks count the frames the program draws into its window (X damage reports)
  openbox wmctrl  # a window manager on the program checks' display: maximise, frame drags, the title bar counted in sizes
  x11-utils  # xkill: the program checks close the program's connection to its display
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

echo "setup-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
