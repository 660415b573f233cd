#!/bin/sh
# The long mutation run of the help-file reader: 21,000 damaged copies of three help files (the
# tests' fixture and two larger ones) opened through the reader. Prints a table per kind of
# damage: refused, read whole, read in part, reader deaths and time-outs.
# Usage: scripts/help-mutation-run.sh [MUTANTS] [SEED]
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
build="build-bench"
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_help_mutants >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r tests/chm/fixture "$work/fixture"
convert -size 100x100 xc:'#20c040' "$work/fixture/images/block.png"
(cd "$work/fixture" && chmcmd help.hhp >/dev/null)
python3 bench/make_help_files.py "$work" >/dev/null
"$build/bench/bench_help_mutants" --mutants="${1:-21000}" --seed="${2:-13}" \
    "$work/fixture/help.chm" "$work/big1/big1.chm" "$work/big2/big2.chm"
