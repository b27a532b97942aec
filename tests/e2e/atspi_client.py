#!/usr/bin/python3
"""What a screen reader sees of pulley through AT-SPI (pyatspi), for screen_reader_test.sh.

  atspi_client.py tree         one line a button: NAME ROLE X Y WIDTH HEIGHT ACTIONS STATES,
                               after a first line: APP_NAME FRAME_ROLE FRAME_NAME
  atspi_client.py click NAME   does the button's "click" action
  atspi_client.py focus SECS   prints "ready", then one line a focus event (its source's name)
                               until SECS have passed

Exits 1 with a message when pulley's application is not on the desktop.
"""
import sys

import pyatspi
from gi.repository import GLib


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "pulley":
            return app
    sys.exit("no application named pulley on the AT-SPI desktop: "
             + ", ".join(a.name for a in desktop if a is not None))


def frame_of(app):
    if app.childCount != 1:
        sys.exit(f"pulley has {app.childCount} top-level objects, not one frame")
    return app[0]


def words(name):
    return name.replace(" ", "_") or "-"


def tree():
    app = application()
    frame = frame_of(app)
    print(app.name, words(frame.getRoleName()), words(frame.name))
    for button in frame:
        box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        action = button.queryAction()
        actions = ",".join(action.getName(i) for i in range(action.nActions)) or "-"
        states = ",".join(sorted(pyatspi.stateToString(s) for s in button.getState().getStates()))
        print(words(button.name), words(button.getRoleName()), box.x, box.y, box.width,
              box.height, actions, states.replace(" ", "_"))


def click(name):
    for button in frame_of(application()):
        if button.name == name:
            action = button.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "click":
                    sys.exit(0 if action.doAction(i) else f"{name}: the click action failed")
            sys.exit(f"{name} has no click action")
    sys.exit(f"no button named {name}")


def focus(seconds):
    def heard(event):
        if event.type.startswith("focus") or event.detail1 == 1:
            print(event.type, words(event.source.name), flush=True)

    # Both the state change and the older focus event: screen readers follow either.
    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused", "focus:")
    application()  # the listener is registered once the desktop answers
    print("ready", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "tree":
        tree()
    elif mode == "click" and len(sys.argv) == 3:
        click(sys.argv[2])
    elif mode == "focus" and len(sys.argv) == 3:
        focus(float(sys.argv[2]))
    else:
        sys.exit(__doc__)
