#!/usr/bin/env bash
# Runs Steinberg's validator's whole suite on a bundle and fails unless it reports no failed test.
#
#   scripts/run-validator.sh VALIDATOR BUNDLE REPORT [LAUNCHER...]
#
# The validator's output goes to REPORT; a LAUNCHER (such as scripts/wine-run.sh) runs the validator.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 VALIDATOR BUNDLE REPORT [LAUNCHER...]" >&2
    exit 2
fi
validator=$1
bundle=$2
report=$3
shift 3

"$@" "$validator" -e "$bundle" > "$report" 2>&1 || true
# Windows programs end their lines with CR LF.
summary=$(tr -d '\r' < "$report" | grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' | tail -n 1 || true)
echo "validator: ${summary:-no result line (see $report)}"
case $summary in
    *", 0 tests failed") ;;
    *)
        tr -d '\r' < "$report" | grep -E -B2 'ERROR|\[Failed\]' | tail -n 40 || true
        exit 1
        ;;
esac
