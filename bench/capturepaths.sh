#!/usr/bin/env bash
# The two capture paths side by side at 1920x1080: MIT-SHM from a private
# X desktop at 60 Hz, and a synthetic PipeWire producer at 60 fps (a test
# source, no compositor) on a private PipeWire.
#   capturepaths.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$1/bench/bench_capturepaths
echo "Capture paths, 1920x1080, 10 s each:"
"$root/tests/desktop/vdesk" run --quiet --layout one -- "$bench" x11
producer() {
    gst-launch-1.0 -q videotestsrc is-live=true pattern=ball \
        ! video/x-raw,format=BGRx,width=1920,height=1080,framerate=60/1 \
        ! pipewiresink mode=provide "stream-properties=p,media.class=Video/Source,node.name=bench-cam" &
    local p=$!
    "$bench" pipewire bench-cam
    local status=$?
    kill $p
    wait $p 2>/dev/null
    return $status
}
export -f producer
export bench
bash "$root/tests/wayland/pwdaemon.sh" bash -c producer
