#!/usr/bin/env python3
"""Clicks at points of the monitor Meta-0, in order, through mutter's
remote-desktop interface: how a test answers the desktop's share dialog.
The sessions belong to this process's bus connection, so one process makes
all the calls.
    share_dialog.py X,Y [X,Y...]
A point written @X,Y moves the pointer there without clicking; ^X,Y moves
there and presses the button, _X,Y moves there and lets it go (a drag)."""
import sys
import time

import dbus

bus = dbus.SessionBus()
rd_path = bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop").CreateSession(
    dbus_interface="org.gnome.Mutter.RemoteDesktop", timeout=10)
rd = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", rd_path), "org.gnome.Mutter.RemoteDesktop.Session")
props = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", rd_path), "org.freedesktop.DBus.Properties")
session_id = props.Get("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")
sc_path = bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast").CreateSession(
    {"remote-desktop-session-id": session_id}, dbus_interface="org.gnome.Mutter.ScreenCast", timeout=10)
sc = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", sc_path), "org.gnome.Mutter.ScreenCast.Session")
stream = sc.RecordMonitor("Meta-0", dbus.Dictionary({}, signature="sv"), timeout=10)
rd.Start(timeout=10)
for point in sys.argv[1:]:
    kind = point[0] if point[0] in "@^_" else ""
    x, y = (float(v) for v in point.lstrip("@^_").split(","))
    rd.NotifyPointerMotionAbsolute(stream, x, y, timeout=10)
    time.sleep(0.2)
    if kind == "@":
        continue
    if kind:
        rd.NotifyPointerButton(272, kind == "^", timeout=10)
        time.sleep(0.1)
        continue  # the dialog sees the pointer arrive before the button
    rd.NotifyPointerButton(272, True, timeout=10)
    rd.NotifyPointerButton(272, False, timeout=10)
    time.sleep(0.3)
rd.Stop(timeout=10)
