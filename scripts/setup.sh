#!/usr/bin/env bash
# Installs the Debian packages a command needs, if any is missing:
#   setup.sh run    building and running the program
#   setup.sh web    building the program as a web page (Emscripten, with windres for its
#                   resources), putting the page together (brotli) and serving it
#   setup.sh test   that, and what the tests, benchmarks, fuzzing, the Windows cross build and the
#                   package check need (the default); as root it also makes the system user
#                   plasma-compositor, as which the Wayland tests run sway
# As root it runs apt-get, otherwise sudo apt-get; without sudo it names the missing packages
# and the commands to install them (the package lists first), in one line, and exits 1.
set -euo pipefail

# The compiler and build tools, the X11 driver's libraries, the Wayland driver's (the client
# library, wayland-scanner and the protocols it generates code for, xkbcommon, libdecor with its
# plugin that draws the title bar, FreeType for the menu's text), and windres, which compiles the
# resource script (with the host's preprocessor, so MinGW's compilers are not needed for it).
run_packages=(
    cmake g++ make pkg-config
    binutils-mingw-w64-i686
    libx11-dev libxext-dev libxrandr-dev libxft-dev libfontconfig-dev fontconfig fonts-dejavu-core
    libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
    libdecor-0-dev libdecor-0-plugin-1-cairo libfreetype-dev
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    g++-multilib
    g++-mingw-w64-i686 python3 python3-pefile
    libxtst-dev libpng-dev xvfb xauth x11-utils xdotool openbox x11-xserver-utils
    weston sway grim wtype  # the Wayland tests' compositors, keys and screenshots
    tmux valgrind
    dpkg-dev file desktop-file-utils librsvg2-bin
    chromium python3-websocket  # the web page, checked in headless Chromium
)
web_packages=(cmake make binutils-mingw-w64-i686 emscripten brotli python3)

# The sanitizer and fuzzer runtimes of the clang that is installed, or of the one Debian's
# clang package brings.
clang_packages()
{
    local version
    if version=$(clang -dumpversion 2>/dev/null); then
        echo "clang libclang-rt-${version%%.*}-dev"
    else
        echo "clang libclang-rt-dev"
    fi
}

case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    web) packages=("${web_packages[@]}") ;;
    # shellcheck disable=SC2207  # the names hold no spaces
    test) packages=("${run_packages[@]}" "${web_packages[@]}" "${test_packages[@]}" $(clang_packages)) ;;
    *)
        echo "usage: setup.sh [run|web|test]" >&2
        exit 2
        ;;
esac

# The Wayland tests run sway, which refuses to run as root, as this user when they run as root.
if [ "${1:-test}" = test ] && [ "$(id -u)" -eq 0 ] && ! id -u plasma-compositor >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin plasma-compositor
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: missing Debian packages: ${missing[*]}; install them as root with:" \
            "apt-get update && apt-get install ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# sudo resets the environment, so the front end is set inside it.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
