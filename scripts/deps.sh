#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-dev lld
  juce-modules-source
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libfreetype-dev libfontconfig1-dev libgl-dev libasound2-dev libpng-dev libjpeg-dev
  libflac-dev libvorbis-dev libogg-dev
  libusb-1.0-0-dev nlohmann-json3-dev libeigen3-dev rapidjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps xauth gdb
  python3 python3-fonttools
  fonts-crosextra-carlito fonts-noto-cjk fonts-tlwg-loma
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
