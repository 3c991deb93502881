#!/usr/bin/env bash
# expect-report.sh <text> <command...>: passes when the command fails and its output names the
# sanitizer report <text>.
text=$1
shift
if output=$("$@" 2>&1); then
    echo "$output"
    echo "the run passed although it should have failed with: $text" >&2
    exit 1
fi
echo "$output"
if ! grep -qF -- "$text" <<<"$output"; then
    echo "the run failed without the report: $text" >&2
    exit 1
fi
