# A desktop's notification service on the session bus, for the window tests: every notification
# goes to a log file, one line each, and its method Click(id) clicks one as a user would.
#   notification_service.py LOG
import sys

from gi.repository import Gio, GLib

log = open(sys.argv[1], "a", buffering=1)
INTERFACE = """<node><interface name="org.freedesktop.Notifications">
 <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
  <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
 <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
  <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
 <method name="CloseNotification"><arg type="u" direction="in"/></method>
 <method name="Click"><arg type="u" direction="in"/></method>
 <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
 <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""
interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
last_id = 0


def on_call(connection, sender, path, name, method, parameters, invocation):
    global last_id
    if method == "Notify":
        app, _, icon, summary, body, actions, hints, _ = parameters.unpack()
        last_id += 1
        log.write("NOTIFY id=%d app=%s icon=%s desktop-entry=%s summary=%s body=%s\n"
                  % (last_id, app, icon, hints.get("desktop-entry", ""), summary, body.replace("\n", " / ")))
        invocation.return_value(GLib.Variant("(u)", (last_id,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("test", "quirevo", "1", "1.2")))
    elif method == "Click":
        (clicked,) = parameters.unpack()
        connection.emit_signal(None, path, "org.freedesktop.Notifications", "ActionInvoked",
                               GLib.Variant("(us)", (clicked, "default")))
        log.write("CLICKED id=%d\n" % clicked)
        invocation.return_value(None)
    else:
        invocation.return_value(None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                 lambda connection, _: connection.register_object("/org/freedesktop/Notifications", interface,
                                                                  on_call, None, None),
                 lambda connection, _: log.write("READY\n"), None)
GLib.MainLoop().run()
