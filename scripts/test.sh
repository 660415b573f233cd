#!/bin/sh
# Checks the formatting of the C++ files and the shell scripts, then builds kelmora with
# warnings as errors and runs every test (offscreen; no display is needed).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
# The tree's own files: build folders, hidden ones and installed node modules are left out.
sources() {
    find . \( -path './build*' -o -path './.*' -o -name node_modules \) -prune -o \
        -type f \( "$@" \) -print0
}
# Every C++ file as .clang-format has it (clang-format 14).
sources -name '*.cpp' -o -name '*.h' | xargs -0 clang-format --dry-run -Werror
# Every shell script, and CI's entry point.
sources -name '*.sh' | xargs -0 shellcheck .ci/run
# Every page script, as lint/eslint.config.js has them.
lint/node_modules/.bin/eslint --config lint/eslint.config.js .
sh scripts/build.sh -DKELMORA_WARNINGS_AS_ERRORS=ON
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300
