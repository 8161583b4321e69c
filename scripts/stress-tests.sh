#!/usr/bin/env bash
# Runs the desktop tests again and again with both cores loaded beside them,
# to find the ones that fail now and then:
#   scripts/stress-tests.sh N [REGEX]
# runs the x11 and wayland labels (or the tests whose names match REGEX) N
# times in a row, each run as the suite runs them (two at a time), while
# `stress-ng --cpu 2` keeps both cores busy; then prints, per test, its runs
# and failures. The output of every failed run is kept under
# $build/stress/. Exits 1 when any test failed once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIROVEX_BUILD_DIR:-$root/build}
n=${1:?usage: stress-tests.sh N [REGEX]}
regex=${2:-}
[[ $n =~ ^[1-9][0-9]*$ ]] || { echo "stress-tests: N must be a whole number" >&2; exit 2; }

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

# As the suite runs: never the caller's own session or settings.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY
export QT_QPA_PLATFORM=offscreen

logs=$build/stress
rm -rf "$logs"
mkdir -p "$logs"
select=(-L 'x11|wayland')
[[ -n $regex ]] && select=(-R "$regex")

stress-ng --cpu 2 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT
load_name="stress-ng --cpu 2"

declare -A runs=() fails=()
start=$SECONDS
for ((i = 1; i <= n; i++)); do
    out=$logs/run-$i.log
    ctest --test-dir "$build" "${select[@]}" -j2 --output-on-failure >"$out" 2>&1 || true
    # "  3/12 Test #418: capturewindow_side .....   Passed    11.02 sec"
    while read -r name result; do
        runs[$name]=$((${runs[$name]:-0} + 1))
        if [[ $result != Passed ]]; then
            fails[$name]=$((${fails[$name]:-0} + 1))
            cp "$out" "$logs/$name-run-$i.log"
        fi
    done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+( [A-Za-z]+)?).*/\1 \3/p' "$out")
    failed=0
    for t in "${!fails[@]}"; do ((failed += fails[$t])); done
    echo "stress-tests: run $i of $n done after $((SECONDS - start)) s; failures so far: $failed" >&2
done

echo
echo "$n runs beside $load_name, $(nproc) cores, $((SECONDS - start)) s"
printf '%-44s %5s %8s\n' test runs failures
total=0
for t in $(printf '%s\n' "${!runs[@]}" | sort); do
    printf '%-44s %5d %8d\n' "$t" "${runs[$t]}" "${fails[$t]:-0}"
    ((total += ${fails[$t]:-0})) || true
done
echo "failures: $total"
((total == 0))
