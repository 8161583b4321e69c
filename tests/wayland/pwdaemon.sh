#!/bin/bash
# Runs a command beside a private PipeWire daemon and session manager, on a
# runtime folder of their own, and stops exactly those two afterwards.
#   pwdaemon.sh COMMAND [ARGS...]
set -u
run=$(mktemp -d /tmp/mirovex-pw.XXXXXX)
chmod 700 "$run"
pids=()
stop() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$run"
}
trap stop EXIT
trap 'exit 130' INT TERM
export XDG_RUNTIME_DIR=$run PIPEWIRE_RUNTIME_DIR=$run
unset PIPEWIRE_REMOTE
# A bus of their own (the session manager will not run without one), which
# starts no service by itself: what runs on it is started here.
cat >"$run/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$run/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$run/bus.conf" --nofork --nopidfile >"$run/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus"
for _ in $(seq 100); do [ -S "$run/bus" ] && break; sleep 0.1; done
pipewire >"$run/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$run/pipewire-0" ] && break; sleep 0.1; done
if [ ! -S "$run/pipewire-0" ]; then
    echo "pwdaemon: PipeWire did not start" >&2
    cat "$run/pipewire.log" >&2
    exit 1
fi
wireplumber >"$run/wireplumber.log" 2>&1 &
pids+=($!)
# The session manager links streams to nodes: a stream opened before it has
# come up waits for it, which on a loaded machine can outlast any test's
# patience. It is up once it has published its "default" metadata.
for _ in $(seq 600); do
    pw-cli ls Metadata 2>/dev/null | grep -q 'metadata.name = "default"' && break
    sleep 0.1
done
if ! pw-cli ls Metadata 2>/dev/null | grep -q 'metadata.name = "default"'; then
    echo "pwdaemon: the session manager did not come up" >&2
    cat "$run/wireplumber.log" >&2
    exit 1
fi
"$@"
status=$?
if [ $status -ne 0 ]; then
    echo "--- pipewire log" >&2; tail -20 "$run/pipewire.log" >&2
    echo "--- wireplumber log" >&2; tail -20 "$run/wireplumber.log" >&2
fi
exit $status
