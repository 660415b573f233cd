#!/bin/sh
# Installs what is missing, then configures and builds kelmora in ./build. Arguments are passed
# on to the configuration (e.g. -DKELMORA_WARNINGS_AS_ERRORS=ON).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)"
