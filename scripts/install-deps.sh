#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libcjson-dev nlohmann-json3-dev
  aria2 curl python3 p7zip-full xdg-utils
  libarchive-dev libpugixml-dev libsodium-dev
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev fonts-wqy-microhei
  libwebkit2gtk-4.1-dev
  libx11-dev libxext-dev libxtst-dev xvfb xauth xdotool x11-utils openbox
  util-linux iproute2 stress-ng
)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
