#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh <wine> <program> [arguments...].
#
# Now and then, while the suite starts many processes one after the other, Wine fails to start
# one: the new process loses its connection to the wine server ("wine client error: ...
# Connection reset by peer") before the program runs at all, and it ends at once with nothing
# on its standard output. Such a start, and only such a start, is tried again (at most twice).
# A program that ran keeps its output and its exit status.
set -uo pipefail
wine="$1"
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -ne 0 ] && [ ! -s "$out" ] && grep -q '^wine client error' "$err" &&
        [ "$attempt" -lt 3 ]; then
        echo "wine-run: Wine could not start $1 (attempt $attempt); starting it again:" >&2
        cat "$err" >&2
        continue
    fi
    break
done
cat "$out"
cat "$err" >&2
exit "$status"
