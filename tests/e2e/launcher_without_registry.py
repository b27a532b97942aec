#!/usr/bin/python3
"""An accessibility bus launcher whose bus has no registry: owns org.a11y.Bus on the session
bus, answers GetAddress with a private dbus-daemon that has no services to start, and says
assistive technology is on. Prints "ready" once it owns the name; ends with its bus daemon."""
import os, subprocess, sys, tempfile
from gi.repository import Gio, GLib

XML = """<node>
 <interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>
 <interface name="org.a11y.Status">
  <property name="IsEnabled" type="b" access="readwrite"/>
  <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
 </interface></node>"""

work = tempfile.mkdtemp()
conf = os.path.join(work, "bus.conf")
with open(conf, "w") as f:
    f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>accessibility</type><listen>unix:dir={work}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>""")
daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + conf, "--nofork", "--print-address"],
                          stdout=subprocess.PIPE, text=True)
address = daemon.stdout.readline().strip()
node = Gio.DBusNodeInfo.new_for_xml(XML)

def call(conn, sender, path, iface, method, params, invocation):
    invocation.return_value(GLib.Variant("(s)", (address,)))

def get(conn, sender, path, iface, prop):
    return GLib.Variant("b", True)

def acquired(conn, name):
    print("ready", flush=True)

def bus_acquired(conn, name):
    conn.register_object("/org/a11y/bus", node.interfaces[0], call, None, None)
    conn.register_object("/org/a11y/bus", node.interfaces[1], None, get, None)

loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE,
                 bus_acquired, acquired, lambda c, n: loop.quit())
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
try:
    loop.run()
finally:
    daemon.terminate()
    daemon.wait()
