#!/bin/sh
# Builds kelmora and starts kelmora-single in the current folder.
set -eu
here="$(pwd)"
sh "$(dirname "$0")/build.sh"
cd "$here"
exec "$(dirname "$0")/../build/single/kelmora-single"
