#!/bin/sh
# Builds kelmora and runs every test (offscreen; no display is needed).
set -eu
sh "$(dirname "$0")/build.sh"
cd "$(dirname "$0")/../build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
