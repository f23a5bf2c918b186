#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any is missing.
set -euo pipefail

packages=(
    cmake g++ make
    libgtest-dev libgmock-dev libbenchmark-dev
    binutils-mingw-w64-i686 g++-mingw-w64-i686
    libx11-dev libxext-dev libxtst-dev xvfb xauth x11-utils xdotool
    tmux
    clang libclang-rt-14-dev
    python3 python3-pefile
    emscripten chromium python3-websocket
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
