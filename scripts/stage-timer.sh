# Stage times for .ci/run's table. vaxo_stage <name> marks the start of a stage (and the end of
# the one before) in the file VAXO_STAGE_LOG names; without VAXO_STAGE_LOG it does nothing.
# Stages of the same name add up in the table (scripts/stage-table.sh).
vaxo_stage() {
    export VAXO_STAGE_CURRENT="$1"
    [ -n "${VAXO_STAGE_LOG:-}" ] || return 0
    printf '%s\t%s\n' "$(date +%s)" "$1" >>"$VAXO_STAGE_LOG"
}
