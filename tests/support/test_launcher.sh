#!/bin/sh
# Runs one test program (with its arguments) and fails it when it ends
# before its tests have finished, whatever its exit status. GoogleTest
# removes the file named by TEST_PREMATURE_EXIT_FILE only once its whole run
# is over; the file is made here first, so that a program that ends before
# its tests even start is caught too.
marker=$(mktemp "${TMPDIR:-/tmp}/sweepora-test-run.XXXXXX") || exit 1
trap 'rm -f "$marker"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

TEST_PREMATURE_EXIT_FILE=$marker "$@"
status=$?
if [ -e "$marker" ]; then
  echo "test launcher: $1 ended before its tests finished (exit status $status)" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
