#!/bin/sh
# Installs, on Debian 12, every package that building, running and testing kelmora needs.
# Packages that are already there are left alone; apt-get runs only when something is missing.
set -eu

PACKAGES="
    cmake
    g++
    make
    pkg-config
    qt6-base-dev
    qt6-webengine-dev
    qt6-webengine-dev-tools
    libgl-dev
    libgtest-dev
    libgmock-dev
    fonts-ipafont-gothic
    qt6-translations-l10n
    libsqlite3-dev
    fp-utils
    xvfb
    xauth
    imagemagick
    librsvg2-bin
    desktop-file-utils
    appstream
    dpkg-dev
    openbox
    xdotool
    x11-utils
    lintian
    libmspack-dev
    libxcb1-dev
    libglib2.0-bin
    python3
    clang-format
    shellcheck
"

# The missing packages become the script's arguments.
set --
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        set -- "$@" "$p"
    fi
done

if [ $# -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
    echo "Installing: $*"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "$@"
fi

# The page scripts' linter: eslint at the version lint/package-lock.json pins, installed again
# whenever that file changes. Node and npm come from Debian on a machine that has none.
if ! command -v npm >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
    echo "Installing: nodejs npm"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
lint="$(dirname "$0")/../lint"
if ! cmp -s "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"; then
    npm ci --prefix "$lint" --no-audit --no-fund
    cp "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"
fi
