#!/bin/bash
# Runs a command on a headless GNOME desktop of its own: mutter with two
# virtual monitors (1280x720 and 1024x768 to its right) and its Xwayland,
# PipeWire, the session manager, the desktop portal and its GNOME back end,
# all as an unprivileged user (65534) on a private runtime folder and bus.
# Exactly the processes started here are stopped afterwards.
#   gnomestack.sh COMMAND [ARGS...]
# COMMAND runs as that user with WAYLAND_DISPLAY, DISPLAY, XAUTHORITY,
# DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR and HOME set; GNOME_STACK_LOGS
# names the folder of the daemons' logs.
set -u
# As root (CI) everything runs as user 65534, as in a desktop session;
# anyone else runs it as themselves.
user=65534
((EUID == 0)) || user=$EUID
for tool in mutter pipewire wireplumber /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome dbus-daemon setpriv gdbus; do
    if ! command -v "$tool" >/dev/null; then
        echo "gnomestack: $tool is missing (see packages.txt)" >&2
        # A developer's partial machine skips; CI must have everything.
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
done
run=$(mktemp -d /tmp/mirovex-gnome.XXXXXX)
mkdir -p "$run/home" "$run/logs"
((EUID == 0)) && chown -R $user:$user "$run"
chmod 700 "$run"
pids=()
stop() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    rm -rf "$run"
}
trap stop EXIT
trap 'exit 130' INT TERM

export XDG_RUNTIME_DIR=$run HOME=$run/home XDG_CONFIG_HOME=$run/home/.config XDG_CACHE_HOME=$run/home/.cache
export XDG_DATA_HOME=$run/home/.local/share XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
export DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" GNOME_STACK_LOGS=$run/logs
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY PIPEWIRE_REMOTE QT_QPA_PLATFORM
as_user=(setpriv --reuid=$user --regid=$user --clear-groups)
((EUID == 0)) || as_user=(env)
# start NAME COMMAND...: in the background as the user, logged to NAME.log;
# setpriv runs the command in its own process, so the pid is the daemon's.
start() {
    local name=$1
    shift
    "${as_user[@]}" "$@" >"$run/logs/$name.log" 2>&1 &
    pids+=($!)
}
wait_for() { # wait_for SECONDS TEST...
    local n=$(($1 * 10))
    shift
    for _ in $(seq $n); do "$@" && return 0; sleep 0.1; done
    return 1
}
fail() {
    echo "gnomestack: $*" >&2
    for f in "$run"/logs/*.log; do echo "--- $f" >&2; tail -15 "$f" >&2; done
    exit 1
}

# A bus that starts nothing by itself: every daemon on it is started, and
# stopped, here.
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
((EUID == 0)) && chown $user:$user "$run/bus.conf"
export NO_AT_BRIDGE=1 GTK_A11Y=none
start dbus dbus-daemon --config-file="$run/bus.conf" --nofork --nopidfile
wait_for 10 test -S "$run/bus" || fail "the bus did not start"
# No GPU here: mutter renders in software.
start mutter env LIBGL_ALWAYS_SOFTWARE=1 mutter --headless --wayland --virtual-monitor 1280x720 \
    --virtual-monitor 1024x768 --wayland-display wayland-mirovex
wait_for 30 test -S "$run/wayland-mirovex" || fail "mutter did not start"
export WAYLAND_DISPLAY=wayland-mirovex
# mutter's Xwayland takes the first free X display; its number is in the
# log once it listens.
x11_display() { grep -o 'Using public X11 display :[0-9]*' "$run/logs/mutter.log" | head -1 | grep -o ':[0-9]*'; }
wait_for 30 x11_display >/dev/null || fail "Xwayland did not start"
export DISPLAY=$(x11_display)
XAUTHORITY=$(ls "$run"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
export XAUTHORITY
start pipewire pipewire
wait_for 10 test -S "$run/pipewire-0" || fail "PipeWire did not start"
start wireplumber wireplumber
start portal-gnome /usr/libexec/xdg-desktop-portal-gnome
has_name() {
    "${as_user[@]}" gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
wait_for 20 has_name org.freedesktop.impl.portal.desktop.gnome || { fail "the GNOME portal did not start"; }
# The portal keeps what the presenter allowed in the permission store.
start permission-store /usr/libexec/xdg-permission-store
wait_for 10 has_name org.freedesktop.impl.portal.PermissionStore || fail "the permission store did not start"
start portal /usr/libexec/xdg-desktop-portal
portal_up() {
    "${as_user[@]}" gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
        --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.ScreenCast version >/dev/null 2>&1
}
wait_for 20 portal_up || fail "the desktop portal did not start"

"${as_user[@]}" "$@"
status=$?
if [ $status -ne 0 ] && [ $status -ne 77 ]; then
    for f in "$run"/logs/*.log; do echo "--- $f" >&2; tail -15 "$f" >&2; done
fi
exit $status
