#!/usr/bin/env bash
# Every test of the build tree has a readable name: none is named by the
# printed bytes of its parameter (GoogleTest's "24-byte object <F0-01 ...>"),
# and none carries its printed parameter after its name ("# GetParam() = ...").
# Usage: readable-test-names.sh BUILD_DIR
set -euo pipefail
build=${1:?build tree}
names=$(ctest --test-dir "$build" -N) || { echo "FAIL: ctest -N could not list the tests"; exit 1; }
count=$(grep -cE '^ *Test +#[0-9]+:' <<<"$names" || true)
[ "$count" -gt 0 ] || { echo "FAIL: ctest -N listed no tests"; exit 1; }
unreadable=$(grep -E '^ *Test +#[0-9]+:' <<<"$names" | grep -E 'byte object|GetParam\(\)|TypeParam = ' || true)
if [ -n "$unreadable" ]; then
    echo "FAIL: tests named by their printed parameter (give INSTANTIATE_TEST_SUITE_P a name function,"
    echo "      tests/support/TestParamName.h, and gtest_discover_tests NO_PRETTY_VALUES):"
    echo "$unreadable"
    exit 1
fi
echo "$count tests, each with a readable name"
