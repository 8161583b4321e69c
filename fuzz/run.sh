#!/usr/bin/env bash
# Long fuzz runs: fuzz/run.sh MINUTES [TARGET...]
#
# Builds the fuzz tree if needed, then runs each fuzz target (every one the
# test suite has, or those named: "slidelist" or "slidelist_fuzz") for
# MINUTES minutes, one after another, each on one core. A target runs as its
# 30 s test entry runs it (options, environment, corpus folder under the build
# folder, seeds), only longer, so the corpus grows from run to run and the
# short runs of the suite start from it. Prints per target the executions,
# the corpus size and every crash, timeout, leak or out-of-memory file the run
# left in build/fuzz-findings/TARGET/; exits 1 when a run found one.
#
# MIROVEX_BUILD_DIR names another build folder; MIROVEX_BUILD_LOCK a file
# to hold with flock while building, for a build folder shared with others.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIROVEX_BUILD_DIR:-$root/build}

usage() {
    echo "usage: fuzz/run.sh MINUTES [TARGET...]" >&2
    exit 2
}
(($# >= 1)) || usage
minutes=$1
shift
[[ $minutes =~ ^[0-9]+([.][0-9]+)?$ ]] || usage
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60 + 0.5); print (s < 1 ? 1 : s) }')
for tool in cmake ctest jq; do
    command -v "$tool" >/dev/null || { echo "fuzz/run.sh: $tool is missing" >&2; exit 2; }
done

lock=()
[[ -n ${MIROVEX_BUILD_LOCK:-} ]] && lock=(flock "$MIROVEX_BUILD_LOCK")
if [[ ! -f $build/build.ninja ]]; then
    "${lock[@]}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The main tree's target: it configures the clang tree and builds every fuzzer.
"${lock[@]}" cmake --build "$build" --target fuzzers >/dev/null

# What the suite runs, as JSON: one entry per <name>_fuzz_30s.
tests=$(ctest --test-dir "$build" -L '^fuzz$' --show-only=json-v1)
mapfile -t known < <(jq -r '.tests[].name | select(endswith("_fuzz_30s")) | sub("_fuzz_30s$"; "")' <<<"$tests")
((${#known[@]})) || { echo "fuzz/run.sh: the build in $build has no fuzz tests (clang++ missing?)" >&2; exit 2; }

targets=()
for t in "$@"; do
    t=${t%_fuzz}
    [[ " ${known[*]} " == *" $t "* ]] || { echo "fuzz/run.sh: no fuzz target $t (known: ${known[*]})" >&2; exit 2; }
    targets+=("$t")
done
((${#targets[@]})) || targets=("${known[@]}")

status=0
for t in "${targets[@]}"; do
    test=${t}_fuzz_30s
    mapfile -t cmd < <(jq -r --arg n "$test" '.tests[] | select(.name == $n) | .command[]' <<<"$tests")
    mapfile -t envs < <(jq -r --arg n "$test" \
        '.tests[] | select(.name == $n) | .properties[]? | select(.name == "ENVIRONMENT") | .value[] | split(";")[]' <<<"$tests")
    findings=$build/fuzz-findings/$t
    mkdir -p "$findings"
    log=$findings/last-run.log
    args=()
    corpus=
    for a in "${cmd[@]:1}"; do
        case $a in
        -max_total_time=*) args+=("-max_total_time=$seconds") ;;
        -*) args+=("$a") ;;
        *) args+=("$a"); [[ -n $corpus ]] || corpus=$a ;; # the first folder takes new inputs
        esac
    done
    marker=$findings/.started
    : >"$marker"
    echo "== $t: $minutes min"
    code=0
    env "${envs[@]}" "${cmd[0]}" -print_final_stats=1 -artifact_prefix="$findings/" "${args[@]}" >"$log" 2>&1 || code=$?
    # The final figure; a run that stopped at a finding has only its last status line.
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [[ -n $execs ]] || execs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
    files=$(find "$corpus" -type f | wc -l)
    bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    echo "   executions: ${execs:-?}   corpus: $files files, $bytes bytes ($corpus)"
    mapfile -t found < <(find "$findings" -maxdepth 1 -type f -newer "$marker" \
        \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) | sort)
    rm -f "$marker"
    if ((${#found[@]} || code != 0)); then
        status=1
        echo "   FOUND (exit $code, log $log):"
        for f in "${found[@]}"; do
            echo "     $f"
        done
        grep -m 3 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | sed 's/^/     /' || true
    else
        echo "   nothing found"
    fi
done
exit "$status"
