#!/usr/bin/env bash
# Prints the table of stage times that vaxo_stage (stage-timer.sh) wrote into a log: each stage's
# minutes (stages of the same name added up, in the order they first ran), what a stage that is
# slow for a reason other than compiling spends its time on, and the total.
#   scripts/stage-table.sh <log> [end time, seconds since 1970; default now]
set -euo pipefail
log=$1
end=${2:-$(date +%s)}
[ -s "$log" ] || { echo "no stages were timed"; exit 0; }

# Where a stage's time goes when it is not the compiler's.
note() {
    case "$1" in
        "Linux suite"|"ASan suite"|"TSan suite")
            echo "every test case a process of its own; cases that wait for frames, timeouts and stalls" ;;
        "Windows suite") echo "every test case a Wine process; cases that wait for frames, timeouts and stalls" ;;
        *"programs run whole") echo "the test programs again, each in one process" ;;
        "Fuzzing") echo "budget: 60 s for each of the 5 targets (VAXO_FUZZ_SECONDS)" ;;
        "Debian packages") echo "apt-get, on a machine that lacks them" ;;
        *) ;;
    esac
}

awk -F'\t' -v end="$end" '
    { time[NR] = $1; name[NR] = $2 }
    END {
        for (i = 1; i <= NR; i++) {
            stop = (i < NR) ? time[i + 1] : end
            if (!(name[i] in seconds)) order[++stages] = name[i]
            seconds[name[i]] += stop - time[i]
            total += stop - time[i]
        }
        for (i = 1; i <= stages; i++) printf "%s\t%d\n", order[i], seconds[order[i]]
        printf "Total\t%d\n", total
    }' "$log" |
while IFS=$'\t' read -r stage seconds; do
    printf '%-32s %6.1f min   %s\n' "$stage" "$(awk -v s="$seconds" 'BEGIN { print s / 60 }')" \
        "$(note "$stage")"
done | {
    printf '%-32s %10s   %s\n' Stage Time "Not compiling: where the time goes"
    cat
}
