#!/usr/bin/env bash
# A long session of both programs on a private virtual desktop (side layout:
# the primary 1920x1080, the target 1280x720, openbox, trayer), to see
# whether memory, file descriptors or X pixmaps grow while Mirovex and
# annotate hold for hours. A benchmark, not a test: it prints figures and a
# verdict, and exits 0 when the goals below are met, 1 when not.
#
#   bash bench/soak.sh MINUTES
#
# The run is as many whole cycles of four phases as fit in MINUTES (at
# least two); each phase lasts SOAK_PHASE_SECONDS (60):
#
#   mirror  Mirovex mirrors an area of the primary display (the stored area
#           of MirovexGR.cfg) with the dot cursor, the ring, "Invert Image",
#           "Spotlight" and the area marking, while bench_changes's scrolling
#           scene (a window over the primary but its bottom 80 rows) repaints
#           its top half 60 times a second and the pointer drifts about.
#   board   annotate's board over the mirrored display, a pen stroke every
#           few seconds, "Clear All" after every 20 strokes (once a phase).
#   text    a scrolling text in a strip over the target display.
#   slides  a slideshow of three pictures (JPEG, PNG, BMP, 3 s each, looped)
#           on the target display.
#
# How each phase is driven (the least fragile way there is for each):
#   - Settings are written into the private settings folder before the
#     start: the dot cursor and ring (MirovexA.cfg [Cursor] Current=0,
#     animation=1), the area (MirovexGR.cfg), the slideshow list
#     (fssAutoStart.idx), Clear All's key (NotelHOT.cfg HotKey2) and no
#     question before clearing (NotelA.cfg optDelete=1).
#   - Hotkey commands go through `Mirovex --command NAME`: previous-area
#     (the mirror) and vidizizu (starts annotate, then shows and puts away
#     its board).
#   - What has no command is chosen in the menus with the keyboard, as the
#     program tests do: the toolbar's menu for Effects > Invert Image and
#     Effects > Spotlight (they start off, and "Continue Last Session"
#     switches them off again every cycle), the tray menu for Quick Display
#     > Scrolling Text and Quick Display > Slideshow > Continue Last Session.
#     The scrolling text window opens with the text field focused; the text
#     is typed, Shift+Tab twice reaches "  Send Text", Tab then "Close".
#   - Pen strokes, the pointer and Clear All's key are XTest input through
#     xdotool.
#   Every step is checked by what it does (the board's windows, On2C in
#     MirovexA.cfg, grey pixels of the spotlight, the white strip, a
#     slide's colour on the target) and tried again up to three times; a step
#     that never takes is reported and fails the run.
#
# Annotate's undo ring keeps 50 states, but Clear All empties it, so with
# Clear All every 20 strokes it never fills in the cycles: before the first
# cycle 60 quick strokes fill it (and wrap it) once, then Clear All. The
# first cycle also makes every window and decoder for the first time, so the
# comparison is of the second cycle (the first whole one after the ring was
# full) with the last one.
#
# Every SOAK_SAMPLE_SECONDS (30) it records for each program: RSS
# (/proc/PID/status), open file descriptors (/proc/PID/fd), CPU as % of one
# core since the last sample (/proc/PID/stat), and X pixmaps and their bytes
# (`xrestop -b`, every X connection of the program added up: bench_soakprobe
# maps each client's resource base to its pid through X-Resource). In the
# first and the last mirror phase it counts the frames Mirovex shows in its
# target window for 10 s (bench_soakprobe, from DAMAGE: bench_framerate's
# figure, taken from outside the running program).
#
# Goals, for each phase's last sample of the two compared cycles: RSS grows
# at most 5 %, file descriptors and pixmaps equal, both programs alive
# throughout, and the frame rate at the end within 2 fps of the start.
#
# Environment: MIROVEX_BUILD_DIR (default build/), SOAK_BUILD=0 to use the
# executables as built, SOAK_COMPOSITOR=1 to run picom, SOAK_OUT=DIR for the
# samples and logs (default a new /tmp/mirovex-soak.XXXXXX, kept).
set -u -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ ${1:-} != --inside ]]; then
    minutes=${1:-}
    [[ $minutes =~ ^[1-9][0-9]*$ ]] || { echo "usage: bash bench/soak.sh MINUTES" >&2; exit 2; }
    build=${MIROVEX_BUILD_DIR:-$root/build}
    if [[ ${SOAK_BUILD:-1} != 0 ]]; then
        bash "$root/scripts/install-deps.sh" || exit 1
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIROVEX_BENCH=ON >/dev/null || exit 1
        cmake --build "$build" -j2 --target Mirovex annotate bench_changes bench_soakprobe || exit 1
    fi
    out=${SOAK_OUT:-$(mktemp -d /tmp/mirovex-soak.XXXXXX)}
    mkdir -p "$out"
    args=(--layout side --tray)
    [[ ${SOAK_COMPOSITOR:-0} == 1 ]] && args+=(--compositor)
    "$root/tests/desktop/vdesk" run --quiet "${args[@]}" -- bash "$0" --inside "$minutes" "$build" "$out"
    status=$?
    echo "soak: samples and logs in $out"
    exit $status
fi

# ------------------------------------------------------ inside the desktop --

minutes=$2 build=$3 out=$4
mirovex=$build/display/Mirovex
scene_bin=$build/bench/bench_changes
probe=$build/bench/bench_soakprobe
for f in "$mirovex" "$build/display/annotate" "$scene_bin" "$probe"; do
    [[ -x $f ]] || { echo "soak: $f is not built" >&2; exit 1; }
done
for p in xdotool xrestop xwininfo import convert; do
    command -v "$p" >/dev/null || { echo "soak: $p is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
done

phase_s=${SOAK_PHASE_SECONDS:-60}
sample_s=${SOAK_SAMPLE_SECONDS:-30}
((phase_s >= 30 && sample_s >= 5)) || { echo "soak: phases of 30 s at least, samples every 5 s at least" >&2; exit 2; }
phases=(mirror board text slides)
cycles=$((minutes * 60 / (phase_s * ${#phases[@]})))
((cycles >= 2)) || cycles=2
baseline=2
((baseline < cycles)) || baseline=1
strokes_per_phase=20
# The strokes fill the phase but its last 10 s, so Clear All comes before
# the phase's last sample.
stroke_gap_us=$(((phase_s - 10) * 1000000 / strokes_per_phase))
drift_gap_us=2500000

folder=$XDG_DATA_HOME/Mirovex
cfg=$folder/MirovexA.cfg
mkdir -p "$folder" "$out/pictures"
: >"$out/problems"
pids=()

now_us() { echo "${EPOCHREALTIME/./}"; }
start_us=$(now_us)
elapsed() { echo $((($(now_us) - start_us) / 1000000)); }
sleep_until() { # sleep_until MICROSECONDS
    local d=$(($1 - $(now_us)))
    ((d > 0)) && sleep "$((d / 1000000)).$(printf %06d $((d % 1000000)))"
    return 0
}
wait_until() { # wait_until SECONDS COMMAND...
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.1; done
}
problem() { echo "soak: ${phase_label:-setup} at $(elapsed) s: $*" | tee -a "$out/problems" >&2; }
cleanup() {
    local p
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT

# ---------------------------------------------------------------- windows --

# Mirovex's toolbar, its tray icon, its target window.
toolbar() { local w; for w in $(xdotool search --onlyvisible --name '^Mirovex$' 2>/dev/null); do
    [[ $(xdotool getwindowgeometry "$w" 2>/dev/null) == *"Geometry: 238x42"* ]] && { echo "$w"; return; }; done; }
icon() { local w; for w in $(xdotool search --classname '^Mirovex$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | awk '/Map State: IsViewable/ {v = 1} /^ *Width:/ {w = $2} /^ *Height:/ {h = $2}
        END {exit !(v && w <= 64 && h <= 64)}' && { echo "$w"; return; }; done; }
target() { xdotool search --onlyvisible --name '^Halvren - Mirovex$' 2>/dev/null | head -n 1; }
has_toolbar() { [[ -n $(toolbar) ]]; }
has_icon() { [[ -n $(icon) ]]; }
has_target() { [[ -n $(target) ]]; }
# The menus: override-redirect windows of ours that were not there before
# the click (the marking and the strip are override-redirect too).
popups() { local w; for w in $(xdotool search --onlyvisible --classname '^Mirovex$' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$w"; done; }
new_popup() { local w; for w in $(popups); do [[ " $1 " == *" $w "* ]] || return 0; done; return 1; }
# annotate's board and toolbar on the screen (its 32 x 32 tray button,
# which stays where there is no tray, not counted).
board_windows() { local w n=0; for w in $(xdotool search --onlyvisible --name '^Mirovex Vidizizu$' 2>/dev/null); do
    [[ $(xdotool getwindowgeometry "$w" 2>/dev/null) == *"Geometry: 32x32"* ]] || n=$((n + 1)); done; echo $n; }
board_shown() { (($(board_windows) >= 2)); }
board_away() { (($(board_windows) == 0)); }
scroll_window() { xdotool search --onlyvisible --name 'Mirovex - Scrolling Text$' 2>/dev/null | head -n 1; }
scroll_open() { [[ -n $(scroll_window) ]]; }
scroll_closed() { [[ -z $(scroll_window) ]]; }

# pixel X Y: "R G B" of the screen.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\).*/\1 \2 \3/p' |
    { read -r r g b && echo $((16#$r)) $((16#$g)) $((16#$b)); }; }

# ------------------------------------------------------------------ input --

# menu bar|tray KEY...: opens the toolbar's menu (its first button) or the
# tray menu (right click on the icon) and types KEYs into it.
menu() {
    local where=$1 before w g
    shift
    before=$(popups | tr '\n' ' ')
    if [[ $where == bar ]]; then w=$(toolbar); else w=$(icon); fi
    [[ -n $w ]] || return 1
    g=$(xdotool getwindowgeometry --shell "$w") || return 1
    eval "$g"
    if [[ $where == bar ]]; then
        xdotool mousemove $((X + 36)) $((Y + 19)) click 1
    else
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
    fi
    if ! wait_until 5 new_popup "$before"; then
        xdotool key Escape
        return 1
    fi
    xdotool key --delay 40 "$@"
}
downs() { local i; for ((i = 0; i < $1; i++)); do printf 'Down '; done; }
command_() { "$mirovex" --command "$1" >>"$out/commands.log" 2>&1 || problem "--command $1 ended with $?"; }

# stroke N: a zigzag pen stroke of 16 moves on the board, a different place
# for every N, inside the mirrored area and clear of both toolbars.
stroke() {
    local n=$1 x y i a
    x=$((620 + n * 53 % 600)) y=$((560 + n * 31 % 300))
    a=(mousemove "$x" "$y" mousedown 1)
    for ((i = 1; i <= 16; i++)); do
        a+=(sleep 0.01 mousemove $((x + i * 18)) $((y + (i % 2 ? 12 : -12) + i * 2)))
    done
    a+=(mouseup 1)
    xdotool "${a[@]}"
}
clear_all() { xdotool key ctrl+alt+c; }
drift_step=0
drift() { # the presenter's pointer, wandering over the mirrored area
    drift_step=$((drift_step + 1))
    local x y
    x=$(awk -v s=$drift_step 'BEGIN { printf "%d", 960 + 420 * cos(s * 0.7) }')
    y=$(awk -v s=$drift_step 'BEGIN { printf "%d", 560 + 260 * sin(s * 0.9) }')
    xdotool mousemove "$x" "$y"
}

# ------------------------------------------------------------------ setup --

# Three pictures, one of each kind the slideshow reads; the colour in the
# middle of each is what the target shows once it has come.
slide_colours=("200 40 40" "40 170 60" "50 70 210")
convert -size 1920x1080 xc:"rgb(200,40,40)" -fill "rgb(250,250,250)" -draw "circle 300,300 300,420" \
    -quality 90 "$out/pictures/slide1.jpg" &&
    convert -size 1920x1080 xc:"rgb(40,170,60)" -fill "rgb(20,20,20)" -draw "rectangle 100,100 700,500" \
        "$out/pictures/slide2.png" &&
    convert -size 1920x1080 xc:"rgb(50,70,210)" -fill "rgb(240,220,0)" -draw "polygon 1500,100 1800,600 1200,600" \
        -type TrueColor "BMP3:$out/pictures/slide3.bmp" || { echo "soak: convert failed" >&2; exit 1; }
printf '3\nOn\n%s\n%s\n%s\n' "$out/pictures/slide1.jpg" "$out/pictures/slide2.png" "$out/pictures/slide3.bmp" \
    >"$folder/fssAutoStart.idx"
printf '[Options]\nDisplay Options=1\nEnvNotice=0\nanimation=1\nSelectMonitor=1\n[Cursor]\nCurrent=0\n' >"$cfg"
# 1440 x 810 in the middle of the primary: the target's 16:9.
printf '[Options]\nRxStart=240\nRxKonec=1680\nRyStart=135\nRyKonec=945\n' >"$folder/MirovexGR.cfg"
printf '[Options]\nHotKey2=Ctrl+Alt+C\n' >"$folder/NotelHOT.cfg"
printf '[Options]\noptDelete=1\n' >"$folder/NotelA.cfg"
text="Mirovex soak - this line scrolls across the target display again and again, hour after hour -"

# The animated desktop: bench_changes's scene, the top half of the primary
# scrolling every 16 ms.
"$scene_bin" --scene scroll >"$out/scene.log" 2>&1 &
scene=$!
pids+=("$scene")
wait_until 20 grep -q '^ready' "$out/scene.log" || { echo "soak: the scene did not start" >&2; exit 1; }
# A frameless window the size of the display is stacked like a full-screen
# one, over the toolbar and the tray: the bottom 80 rows stay uncovered.
scene_window() { xdotool search --onlyvisible --classname '^bench_changes$' 2>/dev/null | head -n 1; }
xdotool windowsize "$(scene_window)" 1920 1000
scene_resized() { [[ $(xdotool getwindowgeometry "$(scene_window)" 2>/dev/null) == *"Geometry: 1920x1000"* ]]; }
wait_until 10 scene_resized || { echo "soak: the scene window kept its size" >&2; exit 1; }

"$mirovex" >"$out/mirovex.log" 2>&1 &
mpid=$!
pids+=("$mpid")
wait_until 20 has_toolbar || { echo "soak: no toolbar: $(cat "$out/mirovex.log")" >&2; exit 1; }
wait_until 10 has_icon || { echo "soak: no tray icon" >&2; exit 1; }

ours() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY"; }
our_annotate() { local p; for p in $(pgrep -x annotate); do ours "$p" && { echo "$p"; return; }; done; }
has_annotate() { [[ -n $(our_annotate) ]]; }
command_ vidizizu
wait_until 15 has_annotate || { echo "soak: annotate did not start" >&2; exit 1; }
apid=$(our_annotate)
wait_until 15 board_shown || { echo "soak: annotate's board did not show" >&2; exit 1; }

# The undo ring filled (and wrapped) once, then emptied.
echo "soak: filling annotate's undo ring" >&2
for ((n = 1; n <= 60; n++)); do stroke $((1000 + n)); sleep 0.15; done
sleep 0.5
clear_all
sleep 0.5
# Until the two programs have shaken hands a press only waits out the
# launch: again every 2 s until the board goes.
for _ in 1 2 3 4 5 6; do
    command_ vidizizu
    wait_until 2 board_away && break
done
board_away || { echo "soak: annotate's board would not go away" >&2; exit 1; }

# ---------------------------------------------------------------- phases --

# Each returns once the phase runs; what did not take is reported.
start_mirror() {
    command_ previous-area
    wait_until 10 has_target || { problem "no target window after previous-area"; return; }
    # The pointer far from the points the spotlight check reads.
    xdotool mousemove 400 800
    local i
    for i in 1 2 3; do
        grep -qx 'On2C=1' "$cfg" && break
        menu bar $(downs 7) Right Return && wait_until 3 grep -qx 'On2C=1' "$cfg" && break
        xdotool key Escape Escape Escape
    done
    grep -qx 'On2C=1' "$cfg" || problem "Invert Image did not switch on"
    for i in 1 2 3; do
        spotlight_shown && break
        menu bar $(downs 7) Right $(downs 3) Return && wait_until 5 spotlight_shown && break
        xdotool key Escape Escape Escape
    done
    spotlight_shown || problem "Spotlight did not switch on"
}
# Outside the spotlight the mirror is grey: three points of the target far
# from the pointer, each with red = green = blue.
spotlight_shown() {
    local p r g b
    for p in "3040 150" "2900 250" "3150 120"; do
        read -r r g b < <(pixel $p) || return 1
        ((r == g && g == b)) || return 1
    done
}
start_board() {
    local i
    for i in 1 2 3; do
        command_ vidizizu
        wait_until 5 board_shown && return
    done
    problem "the board did not show"
}
put_board_away() {
    local i
    for i in 1 2 3; do
        board_away && return
        command_ vidizizu
        wait_until 5 board_away && return
    done
    problem "the board did not go away"
}
# The strip over the bottom of the target: its last row is white, below
# the letters.
strip_shown() {
    local m
    m=$(import -window root -crop 1280x1+1920+719 -format '%[fx:mean]' info: 2>/dev/null) || return 1
    awk -v m="$m" 'BEGIN { exit !(m > 0.7) }'
}
start_text() {
    put_board_away
    local i w
    for i in 1 2 3; do
        scroll_open || menu tray Down Down Right $(downs 7) Return
        if wait_until 5 scroll_open; then
            w=$(scroll_window)
            xdotool windowactivate --sync "$w" 2>/dev/null
            sleep 0.3
            xdotool key ctrl+a
            xdotool type --delay 4 "$text"
            xdotool key --delay 80 shift+Tab shift+Tab space
            if wait_until 5 strip_shown; then
                xdotool key --delay 80 Tab space
                wait_until 5 scroll_closed || { problem "the scrolling text window did not close"; xdotool key alt+F4; }
                return
            fi
        fi
        xdotool key Escape Escape Escape
    done
    problem "the scrolling text did not show"
}
slide_shown() {
    local r g b c
    read -r r g b < <(pixel 2560 360) || return 1
    for c in "${slide_colours[@]}"; do
        set -- $c
        (((r - $1) ** 2 + (g - $2) ** 2 + (b - $3) ** 2 < 900)) && return 0
    done
    return 1
}
start_slides() {
    local i
    for i in 1 2 3; do
        menu tray Down Down Right $(downs 6) Right Return && wait_until 12 slide_shown && return
        xdotool key Escape Escape Escape
    done
    problem "the slideshow did not show"
}

# ---------------------------------------------------------------- samples --

pid_cpu_ticks() { local s; s=$(<"/proc/$1/stat") 2>/dev/null || return 1; s=${s##*) }; set -- $s; echo $((${12} + ${13})); }
tck=$(getconf CLK_TCK)
# x_resources: "PID PIXMAPS BYTES" for every pid with an X connection.
x_resources() {
    local ids
    ids=$("$probe" clients 2>/dev/null | tr '\n' ' ')
    xrestop -b -m 1 2>/dev/null | awk -v ids="$ids" '
        BEGIN { n = split(ids, a, " "); for (i = 1; i + 1 <= n; i += 2) pid[tolower(a[i])] = a[i + 1] }
        $1 == "res_base" { base = tolower($3) }
        $1 == "pixmaps" { pix = $3 }
        $1 == "pixmap" && $2 == "bytes" { p = pid[base]; if (p != "") { c[p] += pix; b[p] += $4 } }
        END { for (p in c) print p, c[p], b[p] }'
}
declare -A last_ticks last_at
# one_program PID RESOURCES: sets `reading` to "alive rss_kB fds pixmaps
# pixmap_bytes cpu%" (not echoed: the CPU reading must outlive the call).
one_program() {
    local pid=$1 res=$2 rss fds ticks now cpu pix
    if [[ ! -d /proc/$pid ]] || [[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == Z ]]; then
        reading="0 - - - - -"
        return
    fi
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
    ticks=$(pid_cpu_ticks "$pid")
    now=$(now_us)
    cpu=-
    if [[ -n ${last_ticks[$pid]:-} ]]; then
        cpu=$(awk -v t=$((ticks - last_ticks[$pid])) -v us=$((now - last_at[$pid])) -v hz="$tck" \
            'BEGIN { printf "%.1f", 100 * t / hz / (us / 1e6) }')
    fi
    last_ticks[$pid]=$ticks last_at[$pid]=$now
    pix=$(awk -v p="$pid" '$1 == p {print $2, $3}' <<<"$res")
    reading="1 $rss $fds ${pix:-0 0} $cpu"
}
sample() {
    local res label line
    res=$(x_resources)
    label=$(cat "$out/phase" 2>/dev/null || echo "0 setup")
    line="$(elapsed) $label"
    one_program "$mpid" "$res"
    line+=" $reading"
    one_program "$apid" "$res"
    line+=" $reading"
    echo "$line" >>"$out/samples"
}
sampler() { # every sample_s from t0, 2 s before each tick so a 60 s phase ends in one
    local k=1
    while ((t0 + k * sample_s * 1000000 - 2000000 <= t_end)); do
        sleep_until $((t0 + k * sample_s * 1000000 - 2000000))
        sample
        k=$((k + 1))
    done
}

# ------------------------------------------------------------------- run --

frames() { # 10 s of the target window's frames: "fps F within20 P frames N"
    local w
    w=$(target)
    [[ -n $w ]] && "$probe" frames "$w" 10 2>>"$out/probe.log"
}
echo "soak: $cycles cycles of ${phases[*]}, ${phase_s} s each; samples every ${sample_s} s" >&2
: >"$out/samples"
t0=$(($(now_us) + 1000000))
t_end=$((t0 + cycles * ${#phases[@]} * phase_s * 1000000))
sample  # the first CPU reading
sampler &
sampler_pid=$!
pids+=("$sampler_pid")
fps_start= fps_end=
for ((c = 1; c <= cycles; c++)); do
    for ((p = 0; p < ${#phases[@]}; p++)); do
        phase=${phases[p]}
        phase_label="cycle $c $phase"
        begin=$((t0 + ((c - 1) * ${#phases[@]} + p) * phase_s * 1000000))
        end=$((begin + phase_s * 1000000))
        sleep_until "$begin"
        echo "$c $phase" >"$out/phase"
        echo "soak: $(elapsed) s: cycle $c/$cycles, $phase" >&2
        case $phase in
            mirror)
                start_mirror
                if ((c == 1 || c == cycles)); then
                    sleep_until $((begin + 12000000))
                    f=$(frames)
                    echo "soak: frames, cycle $c: ${f:-none}" >&2
                    ((c == 1)) && fps_start=$f || fps_end=$f
                fi
                next=$(now_us)
                while ((next + drift_gap_us < end - 1000000)); do
                    next=$((next + drift_gap_us)); sleep_until $next; drift
                done
                ;;
            board)
                start_board
                for ((s = 1; s <= strokes_per_phase; s++)); do
                    sleep_until $((begin + s * stroke_gap_us))
                    stroke $(((c - 1) * strokes_per_phase + s))
                done
                sleep 0.5
                clear_all
                ;;
            text) start_text ;;
            slides) start_slides ;;
        esac
        sleep_until "$end"
    done
done
wait "$sampler_pid" 2>/dev/null

# ---------------------------------------------------------------- report --

alive_end_m=0 alive_end_a=0
[[ -d /proc/$mpid && $(awk '{print $3}' "/proc/$mpid/stat") != Z ]] && alive_end_m=1
[[ -d /proc/$apid && $(awk '{print $3}' "/proc/$apid/stat") != Z ]] && alive_end_a=1
kill -TERM "$mpid" 2>/dev/null
wait_until 15 bash -c "! kill -0 $mpid 2>/dev/null" || problem "Mirovex did not end on SIGTERM"

echo
echo "Soak: $cycles cycles (${phases[*]}, ${phase_s} s each), side layout 1920x1080 -> 1280x720,"
echo "$( ((${SOAK_COMPOSITOR:-0})) && echo "picom" || echo "no compositor"), $(nproc) cores, load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo
awk 'BEGIN {
        printf "%6s %5s %-6s | %-40s | %-40s\n", "", "", "", "Mirovex", "annotate"
        printf "%6s %5s %-6s | %8s %4s %7s %10s %6s | %8s %4s %7s %10s %6s\n", "time s", "cycle", "phase",
            "RSS MB", "fds", "pixmaps", "pixmap kB", "CPU %", "RSS MB", "fds", "pixmaps", "pixmap kB", "CPU %" }
     function prog(a, r, f, p, b, cpu) {
        if (a != 1) return sprintf("%8s %4s %7s %10s %6s", "dead", "-", "-", "-", "-")
        return sprintf("%8.1f %4d %7d %10.0f %6s", r / 1024, f, p, b / 1024, cpu) }
     { printf "%6d %5s %-6s | %s | %s\n", $1, $2, $3, prog($4, $5, $6, $7, $8, $9), prog($10, $11, $12, $13, $14, $15) }' \
    "$out/samples"

echo
echo "Frames shown per second in the target window (10 s, mirror phase):"
echo "  start (cycle 1):      ${fps_start:-none}"
echo "  end (cycle $cycles):        ${fps_end:-none}"
echo
echo "Cycle $baseline against cycle $cycles, each phase's last sample:"
verdict=$(awk -v base="$baseline" -v last="$cycles" -v alive_m="$alive_end_m" -v alive_a="$alive_end_a" \
    -v fs="$(awk '{print $2}' <<<"$fps_start")" -v fe="$(awk '{print $2}' <<<"$fps_end")" '
    $2 == base || $2 == last { k = $2 " " $3; s[k] = $0 }
    $4 != 1 || $10 != 1 { died = 1 }
    END {
        ok = 1
        split("mirror board text slides", ph, " ")
        names[0] = "Mirovex"; names[1] = "annotate"
        for (i = 1; i <= 4; i++) {
            a = s[base " " ph[i]]; b = s[last " " ph[i]]
            if (a == "" || b == "") { printf "  %-6s no samples to compare\n", ph[i]; ok = 0; continue }
            split(a, x, " "); split(b, y, " ")
            for (j = 0; j <= 1; j++) {
                o = j * 6
                if (x[4 + o] != 1 || y[4 + o] != 1) { printf "  %-6s %-8s not running\n", ph[i], names[j]; ok = 0; continue }
                g = 100 * (y[5 + o] - x[5 + o]) / x[5 + o]
                bad = ""
                if (g > 5) bad = bad " RSS"
                if (y[6 + o] != x[6 + o]) bad = bad " fds"
                if (y[7 + o] != x[7 + o]) bad = bad " pixmaps"
                if (bad != "") ok = 0
                printf "  %-6s %-8s RSS %7.1f -> %7.1f MB (%+5.1f %%)  fds %3d -> %3d  pixmaps %4d -> %4d (%6.0f -> %6.0f kB)  %s\n",
                    ph[i], names[j], x[5 + o] / 1024, y[5 + o] / 1024, g, x[6 + o], y[6 + o], x[7 + o], y[7 + o],
                    x[8 + o] / 1024, y[8 + o] / 1024, bad == "" ? "ok" : "NOT MET:" bad
            }
        }
        if (died || !alive_m || !alive_a) { print "  a program died during the run: NOT MET"; ok = 0 }
        else print "  both programs alive throughout: ok"
        if (fs == "" || fe == "") { print "  frame rate: not measured: NOT MET"; ok = 0 }
        else { d = fe - fs; if (d < 0) d = -d
               printf "  frame rate %.1f -> %.1f fps: %s\n", fs, fe, d <= 2 ? "ok" : "NOT MET"; if (d > 2) ok = 0 }
        print ok ? "GOALS MET" : "GOALS NOT MET"
    }' "$out/samples")
echo "$verdict"
status=0
[[ $verdict == *"GOALS MET"* && $verdict != *"GOALS NOT MET"* ]] || status=1
if [[ -s $out/problems ]]; then
    echo
    echo "The workload did not always run as meant:"
    cat "$out/problems"
    status=1
fi
exit $status
