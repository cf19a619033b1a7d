# Sourced by bench/run.sh, which describes $root, $work and the variables set here.
# shellcheck shell=bash disable=SC2034

# A row of 50 columns, as Claude Code says in COLUMNS: 47 cells to fit to.
scenario_env=(COLUMNS=50)
