#!/bin/bash
# Mirroring a Wayland desktop through its screen-cast portal, on the headless
# GNOME desktop of gnomestack.sh: the share dialog answered once, then the
# stored token reused without it; the target shows a window of known colour
# and keeps getting frames; a cancelled dialog ends with the message; a
# token the desktop does not know brings the dialog and a new token.
#   gnomestack.sh portal_test.sh MIROVEX TEST_WINDOWS
set -u -o pipefail
mirovex=$1
test_windows=$2
here=$(cd "${0%/*}" && pwd)
work=$(mktemp -d)
pids=()
stop_all() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done; }
trap stop_all EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do echo "--- $f" >&2; tail -20 "$f" >&2; done; exit 1; }
wait_until() {
    local deadline=$((SECONDS + $1)); shift
    until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.2; done
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

cfg=$XDG_DATA_HOME/Mirovex/MirovexA.cfg
mkdir -p "${cfg%/*}"
settings() { printf '[Options]\nDisplay Options=1\nEnvNotice=0\nAutoStartMirror=1\nSelectMonitor=1\n%s' "${1:-}" >"$cfg"; }

# The scene on the mirrored display Meta-0 (1280x720 at 0,0): a still
# window of known colour, and a moving ball, so that frames keep coming.
"$test_windows" "Known|40,40,300,200|#3366cc" >"$work/windows.log" 2>&1 &
known=$!
pids+=($known)
gst-launch-1.0 -q videotestsrc is-live=true pattern=ball ! video/x-raw,width=160,height=120,framerate=30/1 \
    ! videoconvert ! ximagesink >"$work/ball.log" 2>&1 &
pids+=($!)
wait_until 10 xdotool search --name '^Known$' >/dev/null || fail "the test window did not appear"

target_id() { xdotool search --onlyvisible --name '^Halvren - Mirovex$' 2>/dev/null | head -1; }
# Pixels of the known colour on the target: the window is 300x200, scaled
# by 0.8 onto the 1024x768 target, so about 38000 of them.
known_pixels() {
    local id
    id=$(target_id)
    [ -n "$id" ] || { echo 0; return; }
    import -window "$id" "$work/target.png" 2>/dev/null || { echo 0; return; }
    convert "$work/target.png" -fill black +opaque '#3366cc' -fill white -opaque '#3366cc' \
        -format '%[fx:int(mean*w*h)]' info: 2>/dev/null || echo 0
}
shows_known() { (($(known_pixels) > 30000)); }
shows_no_known() { (($(known_pixels) < 100)); }

# run_mirovex NAME: starts it with timing on; sets $mx.
run_mirovex() {
    MIROVEX_TIMING=1 "$mirovex" >"$work/$1.log" 2>&1 &
    mx=$!
    pids+=($mx)
}
end_mirovex() {
    kill -TERM "$mx"
    wait_until 10 gone "$mx" || fail "Mirovex did not end on SIGTERM"
}
frames_of() { grep -o '[0-9]* frames shown' "$work/$1.log" | grep -o '^[0-9]*'; }

# 1. First start: the desktop asks; the presenter picks the display and
# shares, remembering the choice.
settings
run_mirovex first
answered=0
for attempt in 1 2 3; do
    sleep 2 # the dialog needs its time to come up; a click too early is lost
    python3 "$here/share_dialog.py" 640,386 852,232 >>"$work/dialog.log" 2>&1 || fail "the dialog could not be answered"
    if wait_until 8 shows_known; then answered=1; break; fi
done
((answered)) || fail "the target did not show the desktop after the dialog (known pixels: $(known_pixels))"
alive "$mx" || fail "Mirovex died"
grep -q '^ScreenCastToken=.' "$cfg" || fail "no restore token was stored"
# Our cursor goes where the stream's cursor data says, also over Wayland
# windows where the X server does not see the pointer: root 600,500 is
# target 480,496.
red_near() {
    local id
    id=$(target_id)
    import -window "$id" "$work/pointer.png" 2>/dev/null || { echo 0; return; }
    convert "$work/pointer.png" -crop "30x30+$(($1 - 15))+$(($2 - 15))" +repage -fuzz 10% -fill black +opaque red \
        -fill white -opaque red -format '%[fx:int(mean*w*h)]' info: 2>/dev/null || echo 0
}
cursor_at() { (($(red_near "$1" "$2") > 40)); }
python3 "$here/share_dialog.py" @590,490 @600,500 >>"$work/dialog.log" 2>&1 || fail "the pointer could not be moved"
wait_until 5 cursor_at 480 496 || fail "the cursor is not drawn where the pointer is (red near 480,496: $(red_near 480 496))"
shown_at=$SECONDS
# A measuring window, not a wait for a condition: frames are counted in it.
sleep 5
seconds=$((SECONDS - shown_at))
# Focus magnifies where the stream says the pointer is: over the test
# window the target is all its colour.
python3 "$here/share_dialog.py" @180,150 @190,140 >>"$work/dialog.log" 2>&1 || fail "the pointer could not be moved"
"$mirovex" --command focus >>"$work/command.log" 2>&1 || fail "--command focus ended with $?"
magnified() { (($(known_pixels) > 300000)); }
wait_until 10 magnified || fail "Focus does not magnify the window under the pointer (known pixels: $(known_pixels))"
end_mirovex
frames=$(frames_of first)
echo "first start: $frames frames, picture shown for about $seconds s"
((frames >= 20)) || fail "only $frames frames in $seconds s"

# 2. A restart mirrors without asking; a desktop shortcut's run-stop stops
# it (the last picture stays) and starts it again, still without asking.
token=$(grep '^ScreenCastToken=' "$cfg")
settings "$token"
run_mirovex again
wait_until 15 shows_known || fail "the stored token did not bring the picture back without the dialog"
"$mirovex" --command run-stop >>"$work/command.log" 2>&1 || fail "--command run-stop ended with $?"
kill "$known"
wait_until 10 gone "$known" || fail "the test window did not close"
sleep 1 # a stopped session must not take the change: give it the chance
shows_known || fail "the last picture did not stay after run-stop"
"$mirovex" --command run-stop >>"$work/command.log" 2>&1 || fail "the second run-stop ended with $?"
wait_until 15 shows_no_known || fail "run-stop did not start mirroring again"
end_mirovex
grep -q "^$token\$" "$cfg" || echo "note: the desktop handed out a new token"

# 3. A cancelled dialog (its Cancel button, across from Share; the Escape
# key crashes this version of the GNOME portal): one clear message, no
# picture, Mirovex runs on.
settings
run_mirovex cancelled
cancelled=0
for attempt in 1 2 3; do
    sleep 2
    python3 "$here/share_dialog.py" 428,232 >>"$work/dialog.log" 2>&1 || fail "the dialog could not be cancelled"
    if wait_until 8 grep -q 'The desktop did not share the screen\.' "$work/cancelled.log"; then cancelled=1; break; fi
done
((cancelled)) || fail "a cancelled dialog gave no message"
alive "$mx" || fail "Mirovex died after the cancelled dialog"
end_mirovex
# Not one frame of the X11 root (black here) reached the target.
[[ $(frames_of cancelled) == 0 ]] || fail "$(frames_of cancelled) frames were shown without a shared screen"
# 4. A token the desktop does not know: the dialog once more, and the new
# token replaces the old one.
bogus=00000000-0000-0000-0000-000000000000
# The known window again, so that the first frame of the new session can be
# seen on the target: the token is stored before the stream's first frame.
"$test_windows" "Known|40,40,300,200|#3366cc" >>"$work/windows.log" 2>&1 &
known=$!
pids+=($known)
wait_until 10 xdotool search --name '^Known$' >/dev/null || fail "the test window did not appear again"
settings "ScreenCastToken=$bogus"$'\n'
run_mirovex retoken
new_token() { grep -q '^ScreenCastToken=.' "$cfg" && ! grep -q "^ScreenCastToken=$bogus" "$cfg"; }
renewed=0
for attempt in 1 2 3; do
    sleep 2
    python3 "$here/share_dialog.py" 640,386 852,232 >>"$work/dialog.log" 2>&1 || fail "the dialog could not be answered"
    if wait_until 8 new_token; then renewed=1; break; fi
done
((renewed)) || fail "an unknown token did not bring the dialog and a new token"
wait_until 15 shows_known || fail "the new session showed no picture (known pixels: $(known_pixels))"
end_mirovex
(($(frames_of retoken) > 0)) || fail "no frame was shown after the dialog came again"
echo "PASS"
