#!/usr/bin/python3
"""A desktop portal with a file chooser, for tests: it owns org.freedesktop.portal.Desktop on the
session bus and answers each OpenFile as its options say, showing no chooser at all. It prints one
line for each thing it is asked and does, flushed at once:

  ready                          the name is owned
  get                            Properties.Get of the chooser's version
  open PATH parent=HANDLE        an OpenFile, PATH the request's path by the naming rule
  filters JSON                   its "filters" option, as a JSON array
  current_filter JSON            its "current_filter" option
  reply PATH                     the reply to it, naming PATH
  answer PATH                    a Response sent on PATH
  close PATH                     a Request.Close of PATH, whether or not such a request exists
  read NAMESPACE KEY             a Settings.Read

Options (all times in milliseconds):
  --get-delay MS       answers Properties.Get this late, doing nothing else meanwhile
  --reply-delay MS     replies to OpenFile this late
  --old-path           replies with a request path of its own instead of the rule's
  --answer-first       sends the Response before the reply (with --old-path: on its own path)
  --answer-delay MS    sends the Response this long after the reply (default 0)
  --uris URI...        the Response "ua{sv}": 0 and these uris; without any answer nothing is sent
  --cancel             the Response "ua{sv}": 1, the user cancelled
  --raw SIG JSON       the Response with arguments of signature SIG, given as a JSON array
  --answer-path PATH   sends the Response on PATH instead of the request's
  --from-other         sends the Response from another connection of its own
  --die-after MS       ends this long after the reply, without an answer
  --text-scale JSON    Settings.Read of GNOME's text-scaling-factor answers this value, given as
                       JSON (a number, or anything else a broken portal might send); without it,
                       the setting is not found
"""
import argparse
import json
import os
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACES = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
  </interface>
</node>
"""


def say(line):
    print(line, flush=True)


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--get-delay", type=int, default=0)
    parser.add_argument("--reply-delay", type=int, default=0)
    parser.add_argument("--old-path", action="store_true")
    parser.add_argument("--answer-first", action="store_true")
    parser.add_argument("--answer-delay", type=int, default=0)
    parser.add_argument("--uris", nargs="+")
    parser.add_argument("--cancel", action="store_true")
    parser.add_argument("--raw", nargs=2)
    parser.add_argument("--answer-path")
    parser.add_argument("--from-other", action="store_true")
    parser.add_argument("--die-after", type=int)
    parser.add_argument("--text-scale")
    return parser.parse_args()


def main():
    options = parse()
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    other = None
    if options.from_other:
        other = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def answer():
        if options.uris is not None:
            return GLib.Variant("(ua{sv})", (0, {"uris": GLib.Variant("as", options.uris)}))
        if options.cancel:
            return GLib.Variant("(ua{sv})", (1, {}))
        if options.raw is not None:
            signature, values = options.raw
            return GLib.Variant("(" + signature + ")", tuple(json.loads(values)))
        return None

    def send_answer(request):
        body = answer()
        if body is None:
            return
        path = options.answer_path or request
        (other or bus).emit_signal(None, path, "org.freedesktop.portal.Request", "Response", body)
        (other or bus).flush_sync(None)
        say("answer " + path)

    def open_file(invocation, parent):
        sender = invocation.get_sender()[1:].replace(".", "_")
        asked = invocation.get_parameters().unpack()[2]
        token = asked.get("handle_token", "t")
        rule_path = PATH + "/request/" + sender + "/" + token
        say("open " + rule_path + " parent=" + parent)
        for option in ("filters", "current_filter"):
            if option in asked:
                say(option + " " + json.dumps(asked[option], ensure_ascii=False))
        request = PATH + "/request/old/1" if options.old_path else rule_path

        def reply():
            if options.answer_first:
                send_answer(request)
            invocation.return_value(GLib.Variant("(o)", (request,)))
            bus.flush_sync(None)
            say("reply " + request)
            if options.die_after is not None:
                GLib.timeout_add(options.die_after, loop.quit)
            elif not options.answer_first:
                GLib.timeout_add(options.answer_delay, lambda: send_answer(request) and False)
            return False

        GLib.timeout_add(options.reply_delay, reply)

    def read_setting(invocation, namespace, key):
        say("read " + namespace + " " + key)
        wanted = (namespace, key) == ("org.gnome.desktop.interface", "text-scaling-factor")
        if not wanted or options.text_scale is None:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", key)
            return
        value = json.loads(options.text_scale)
        inner = GLib.Variant("d", value) if isinstance(value, (int, float)) else \
            GLib.Variant("s", str(value))
        # As portals before version 2 of the interface answer: the value in one variant more.
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", inner),)))

    def method_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "Read":
            read_setting(invocation, *parameters.unpack())
        elif method == "OpenFile":
            open_file(invocation, parameters.unpack()[0])
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get_property(connection, sender, path, interface, name):
        say("get")
        GLib.usleep(options.get_delay * 1000)
        return GLib.Variant("u", 3)

    def closes(connection, message, incoming):
        # Every Close is noted, also of a request that does not exist (the bus answers those).
        if incoming and message.get_member() == "Close" and \
                message.get_interface() == "org.freedesktop.portal.Request":
            say("close " + message.get_path())
        return message

    bus.add_filter(closes)
    for info in Gio.DBusNodeInfo.new_for_xml(INTERFACES).interfaces:
        bus.register_object(PATH, info, method_call, get_property, None)

    def owned(*_):
        say("ready")

    def lost(*_):
        say("lost")
        loop.quit()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, owned, lost)
    loop.run()
    sys.stdout.flush()


main()
