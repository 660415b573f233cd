#!/bin/sh
# The include check on a small tree made for it (fixture/): each kind of upward include is
# reported, in the words the developer sees, and nothing that is allowed is.
# Usage: check_includes_test.sh PYTHON
set -eu
here=$(dirname "$0")
status=0
found=$("$1" "$here/../../scripts/check-includes.py" "$here/fixture/link_graph.txt" \
    "$here/fixture") || status=$?
if [ "$status" != 1 ]; then
    echo "FAIL: the check ended with $status, not 1"
    exit 1
fi
expected=$(cat "$here/fixture/expected.txt")
if [ "$found" != "$expected" ]; then
    printf 'FAIL: the check reported\n%s\ninstead of\n%s\n' "$found" "$expected"
    exit 1
fi
