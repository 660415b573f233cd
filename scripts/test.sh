#!/bin/sh
# Builds kelmora with warnings as errors and runs every test (offscreen; no display is needed).
set -eu
sh "$(dirname "$0")/build.sh" -DKELMORA_WARNINGS_AS_ERRORS=ON
cd "$(dirname "$0")/../build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
