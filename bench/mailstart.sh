#!/usr/bin/env bash
# The annotation program's start to its board on the screen, median of RUNS
# starts, as it is, and with an xdg-mime on PATH that does not answer until
# the board is up (a desktop slow to name its mail program): the board must
# not wait for it.
#   mailstart.sh ANNOTATE [RUNS]   (under tests/desktop/vdesk)
set -u -o pipefail
annotate=$1 runs=${2:-10}
stand=$(mktemp -d)
trap 'rm -rf "$stand"' EXIT
cat >"$stand/xdg-mime" <<'SH'
#!/bin/sh
cat "$(dirname "$0")/gate" >/dev/null
echo standin-mail.desktop
SH
printf '#!/bin/sh\nexit 0\n' >"$stand/xdg-email"
chmod +x "$stand/xdg-mime" "$stand/xdg-email"
board_up() { local w; for w in $(xdotool search --onlyvisible --name '^Mirovex Vidizizu$' 2>/dev/null); do
    [[ $(xdotool getwindowgeometry "$w" 2>/dev/null) == *"Geometry: 1920x1080"* ]] && return 0; done; return 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
one() { # $1: with the blocking stand-in (1) or without (0)
    local path=$PATH t0 t1 pid
    if (($1)); then
        mkfifo "$stand/gate"
        path=$stand:$PATH
    fi
    t0=$(date +%s%N)
    PATH=$path "$annotate" 2>/dev/null &
    pid=$!
    until board_up; do sleep 0.005; done
    t1=$(date +%s%N)
    if (($1)); then
        : >"$stand/gate" # lets the look-up go
        rm -f "$stand/gate"
    fi
    kill -TERM "$pid"; wait "$pid"
    echo $(((t1 - t0) / 1000000))
}
plain=() blocked=()
for ((i = 0; i < runs; i++)); do
    plain+=($(one 0))
    blocked+=($(one 1))
done
p=$(median "${plain[@]}") b=$(median "${blocked[@]}")
echo "annotate start to board, xdg-mime as it is:       median $p ms  (runs: ${plain[*]})"
echo "annotate start to board, xdg-mime not answering:  median $b ms  (runs: ${blocked[*]})"
echo "difference: $(awk -v a="$b" -v b="$p" 'BEGIN {print a - b}') ms"
