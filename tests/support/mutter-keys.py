#!/usr/bin/python3
# Presses keys on a running gnome-shell (or mutter) through its remote desktop D-Bus API, as
# one virtual keyboard: mutter passes them through its input method like a real keyboard's.
# No screen cast stream is needed for keys.
#   mutter-keys.py serve SOCKET      holds one remote desktop session and its keyboard, and
#                                    presses what `send` asks for, until ended
#   mutter-keys.py send SOCKET ARG...
#                                    has the server press keys, and returns once they are sent
# The arguments are those of wtype that the tests use:
#   [-d MS] [TEXT | -k KEYNAME | -s MS]...
#     TEXT         its ASCII characters, one key each (Shift where the layout needs it)
#     -k KEYNAME   one key by name: Return, BackSpace, space, Tab
#     -d MS        the pause after each key from here on
#     -s MS        one pause
# One session for the whole test, because mutter's headless seat has a keyboard only while a
# virtual one exists: a keyboard made for each call would reach the drill with its first key
# already down, which a client rightly takes as no press, and would take the focus away again
# when it went. Mutter also takes a session's keys only from the connection that made it.
import json
import os
import socket
import sys
import time

NAMED = {"Return": 0xFF0D, "BackSpace": 0xFF08, "space": 0x20, "Tab": 0xFF09}
SHIFT = 0xFFE1


def keysyms_and_pauses(arguments):
    """The keys to press and the pauses between them, in order: ("key", keysym) and
    ("pause", seconds)."""
    delay = 0.0
    steps = []
    arguments = list(arguments)
    while arguments:
        argument = arguments.pop(0)
        if argument in ("-d", "-s", "-k"):
            if not arguments:
                raise ValueError(f"{argument} needs a value")
            value = arguments.pop(0)
            if argument == "-d":
                delay = int(value) / 1000
            elif argument == "-s":
                steps.append(("pause", int(value) / 1000))
            else:
                if value not in NAMED:
                    raise ValueError(f"no key named {value}")
                steps += [("key", NAMED[value]), ("pause", delay)]
        else:
            for character in argument:
                if not " " <= character <= "~":
                    raise ValueError(f"not a key of the US layout: {character!r}")
                steps += [("key", ord(character)), ("pause", delay)]
    return steps


def serve(path):
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(object_path, interface, method, parameters=None, reply=None):
        return bus.call_sync(
            "org.gnome.Mutter.RemoteDesktop", object_path, interface, method, parameters,
            GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000, None)

    (session,) = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                      "CreateSession", None, "(o)").unpack()
    interface = "org.gnome.Mutter.RemoteDesktop.Session"
    call(session, interface, "Start")

    def press(keysym):
        for pressed in (True, False):
            call(session, interface, "NotifyKeyboardKeysym",
                 GLib.Variant("(ub)", (keysym, pressed)))

    # The keyboard comes with its first key: Shift alone types nothing.
    press(SHIFT)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path + ".new")
    server.listen(1)
    # The socket appears under its name once it takes requests.
    os.rename(path + ".new", path)
    while True:
        connection, _ = server.accept()
        with connection:
            request = b""
            while not request.endswith(b"\n"):
                chunk = connection.recv(4096)
                if not chunk:
                    break
                request += chunk
            try:
                for kind, value in keysyms_and_pauses(json.loads(request)):
                    if kind == "pause":
                        time.sleep(value)
                    else:
                        press(value)
                answer = "ok\n"
            except (ValueError, GLib.Error) as error:
                answer = f"{error}\n"
            connection.sendall(answer.encode())


def send(path, arguments):
    keysyms_and_pauses(arguments)
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(path)
        connection.sendall(json.dumps(arguments).encode() + b"\n")
        answer = connection.makefile().readline().strip()
    if answer != "ok":
        raise SystemExit(f"the keys were not sent: {answer or 'no answer'}")


if len(sys.argv) >= 3 and sys.argv[1] == "serve":
    serve(sys.argv[2])
elif len(sys.argv) >= 3 and sys.argv[1] == "send":
    send(sys.argv[2], sys.argv[3:])
else:
    raise SystemExit(
        "usage: mutter-keys.py serve SOCKET | send SOCKET [-d MS] [TEXT | -k KEY | -s MS]...")
