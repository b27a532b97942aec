#!/usr/bin/python3
"""What a hostile or careless AT-SPI client does to a program, for screen_reader_faults_test.sh.

  atspi_faults.py odd-calls PID   calls every method of every AT-SPI interface on each of the
                                  program's accessible objects, with the arguments it takes (at
                                  their edges) and with ones it does not take; prints "CALLS
                                  ANSWERED REFUSED"; exits 1 if a call went unanswered or the
                                  program left the bus
  atspi_faults.py sessions PID N  N short client sessions, each as a screen reader's helper
                                  opens one: a connection of its own, the program's own bus if
                                  it offers one, a walk over its tree, and goodbye
  atspi_faults.py forge-status PID
                                  says on the session bus, as if it were the accessibility
                                  launcher, that assistive technology is on: to everyone, and
                                  to the program's connections by name
"""
import sys

from gi.repository import Gio, GLib

# AT-SPI's interfaces and their methods' arguments, as at-spi2-core 2.46 declares them (and
# the calls libatk-bridge adds).
INTERFACES = {
    "Accessible": "GetChildAtIndex:i GetChildren GetIndexInParent GetRelationSet GetRole "
                  "GetRoleName GetLocalizedRoleName GetState GetAttributes GetApplication "
                  "GetInterfaces",
    "Action": "GetDescription:i GetName:i GetLocalizedName:i GetKeyBinding:i GetActions DoAction:i",
    "Application": "GetLocale:u GetApplicationBusAddress registerToolkitEventListener:o "
                   "registerObjectEventListener:o",
    "Collection": "GetMatches:(aiia{ss}iaiiasib)uib GetMatchesTo:o(aiia{ss}iaiiasib)uubib "
                  "GetMatchesFrom:o(aiia{ss}iaiiasib)uuib GetTree:(aiia{ss}iaiiasib)as "
                  "GetActiveDescendant",
    "Component": "Contains:iiu GetAccessibleAtPoint:iiu GetExtents:u GetPosition:u GetSize "
                 "GetLayer GetMDIZOrder GrabFocus GetAlpha SetExtents:iiiiu SetPosition:iiu "
                 "SetSize:ii ScrollTo:u ScrollToPoint:uii registerFocusHandler:o",
    "Document": "GetLocale GetAttributeValue:s GetAttributes",
    "EditableText": "SetTextContents:s InsertText:isi CopyText:ii CutText:ii DeleteText:ii "
                    "PasteText:i",
    "Hyperlink": "GetObject:i GetURI:i IsValid",
    "Hypertext": "GetNLinks GetLink:i GetLinkIndex:i",
    "Image": "GetImageExtents:u GetImagePosition:u GetImageSize",
    "Selection": "GetSelectedChild:i SelectChild:i DeselectSelectedChild:i IsChildSelected:i "
                 "SelectAll ClearSelection DeselectChild:i",
    "Socket": "Embed:(so) Unembed:(so) Embedded:s",
    "Table": "GetAccessibleAt:ii GetIndexAt:ii GetRowAtIndex:i GetColumnAtIndex:i "
             "GetRowDescription:i GetColumnDescription:i GetRowExtentAt:ii GetColumnExtentAt:ii "
             "GetRowHeader:i GetColumnHeader:i GetSelectedRows GetSelectedColumns IsRowSelected:i "
             "IsColumnSelected:i IsSelected:ii AddRowSelection:i AddColumnSelection:i "
             "RemoveRowSelection:i RemoveColumnSelection:i GetRowColumnExtentsAtIndex:i",
    "TableCell": "GetRowColumnSpan",
    "Text": "GetStringAtOffset:iu GetText:ii SetCaretOffset:i GetTextBeforeOffset:iu "
            "GetTextAtOffset:iu GetTextAfterOffset:iu GetCharacterAtOffset:i GetAttributeValue:is "
            "GetAttributes:i GetDefaultAttributes GetCharacterExtents:iu GetOffsetAtPoint:iiu "
            "GetNSelections GetSelection:i AddSelection:ii RemoveSelection:i SetSelection:iii "
            "GetRangeExtents:iiu GetBoundedRanges:iiiiuuu GetAttributeRun:ib "
            "GetDefaultAttributeSet ScrollSubstringTo:iiu ScrollSubstringToPoint:iiuii",
    "Value": "",
    "Cache": "GetItems GetRoot",
}
PROPERTIES = ["Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId",
              "Attributes", "NActions", "ToolkitName", "Version", "AtspiVersion", "Id",
              "ScreenExtents", "CharacterCount", "CaretOffset", "CurrentValue", "NRows",
              "ImageDescription", "Nope"]
# Values at the edges of each basic type, and a wrong-typed value for each.
EDGES = {"i": [-1, 2**31 - 1, -2**31], "u": [0, 2**32 - 1, 5], "s": ["", "x", "/", ":1.0:/"],
         "o": ["/", "/org/a11y/atspi/accessible/root", "/x/y"], "b": [True, False]}
WRONG = ["", "s", "i", "ii", "o", "u", "(so)", "as", "v", "a{sv}", "iiiiiiii"]


def split(signature):
    """The complete types a signature is made of, in order."""
    types, i = [], 0
    while i < len(signature):
        j = i
        while signature[j] == "a":
            j += 1
        if signature[j] in "({":
            depth = 0
            for j in range(j, len(signature)):
                depth += signature[j] in "({"
                depth -= signature[j] in ")}"
                if depth == 0:
                    break
        types.append(signature[i:j + 1])
        i = j + 1
    return types


def values(signature, pick):
    """A Python value of one complete type, the pick-th edge of each basic type in it."""
    if signature.startswith("a{"):
        return {}
    if signature.startswith("a"):
        return [values(signature[1:], pick)] if pick % 2 else []
    if signature.startswith("("):
        return tuple(values(t, pick) for t in split(signature[1:-1]))
    if signature == "v":
        return GLib.Variant("s", "")
    edges = EDGES.get(signature, [0])
    return edges[pick % len(edges)]


ROOT = "/org/a11y/atspi/accessible/root"
DBUS = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")


def accessibility_bus_address():
    return Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0,
        3000).unpack()[0]


def connect(address, bus=True):
    """A connection to ADDRESS: a message bus, or (BUS false) a program's own bus."""
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
    if bus:
        flags |= Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags)


def names_of(bus, pid):
    """The connections of process PID on BUS."""
    def ask(method, *args):
        body = GLib.Variant("(s)", args) if args else None
        return bus.call_sync(*DBUS, method, body, None, 0, 3000).unpack()[0]
    found = []
    for name in ask("ListNames"):
        if name.startswith(":"):
            try:
                if ask("GetConnectionUnixProcessID", name) == pid:
                    found.append(name)
            except GLib.Error:
                pass
    return found


def program_on(bus, pid):
    names = names_of(bus, pid)
    if not names:
        sys.exit(f"no connection of process {pid} on the accessibility bus")
    return names[0]


def tree_paths(connection, name):
    """The root, its frame and the frame's children, as the tree gives them."""
    paths = [ROOT]
    for path in paths:  # grows as it goes: every object's children in turn
        try:
            children = connection.call_sync(name, path, "org.a11y.atspi.Accessible", "GetChildren",
                                            None, None, 0, 3000).unpack()[0]
        except GLib.Error:
            continue
        paths += [p for _, p in children if p not in paths]
    return paths


def odd_calls(pid):
    bus = connect(accessibility_bus_address())
    name = program_on(bus, pid)
    paths = tree_paths(bus, name)
    calls = answered = refused = 0
    failures = []

    def call(path, interface, member, signature, args):
        nonlocal calls, answered, refused
        calls += 1
        body = GLib.Variant("(" + signature + ")", tuple(args)) if signature else None
        try:
            bus.call_sync(name, path, interface, member, body, None, 0, 2000)
            answered += 1
        except GLib.Error as error:
            refused += 1
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) or any(
                    word in error.message for word in ("NoReply", "ServiceUnknown", "NameHasNoOwner")):
                failures.append(f"{interface}.{member}({signature}) on {path}: {error.message}")

    # First the two calls that once ended the program: the root embedded as a plug at a path
    # that is none, then its extents, which the plug's socket was then asked for.
    for path in paths[:2]:
        call(path, "org.a11y.atspi.Socket", "Embedded", "s", ("x",))
        call(path, "org.a11y.atspi.Component", "GetExtents", "u", (0,))
    paths += ["/org/a11y/atspi/cache", "/org/a11y/atspi/accessible", "/org/a11y/atspi/null"]
    for path in paths:
        for short, methods in INTERFACES.items():
            interface = "org.a11y.atspi." + short
            for method in methods.split():
                member, _, signature = method.partition(":")
                for pick in range(3 if signature else 1):
                    call(path, interface, member, signature,
                         values("(" + signature + ")", pick) if signature else ())
                for wrong in WRONG:
                    if wrong != signature:
                        call(path, interface, member, wrong, values("(" + wrong + ")", 1))
            for prop in PROPERTIES:
                call(path, "org.freedesktop.DBus.Properties", "Get", "ss", (interface, prop))
                for value in (GLib.Variant("i", 7), GLib.Variant("s", "x"),
                              GLib.Variant("(ii)", (1, 2))):
                    call(path, "org.freedesktop.DBus.Properties", "Set", "ssv",
                         (interface, prop, value))
            call(path, "org.freedesktop.DBus.Properties", "GetAll", "s", (interface,))
        call(path, "org.freedesktop.DBus.Properties", "GetAll", "i", (3,))
        call(path, "org.freedesktop.DBus.Introspectable", "Introspect", "", ())
        call(path, "org.example.Nothing", "Nothing", "", ())
        if failures:
            break
    print(calls, answered, refused)
    for failure in failures[:5]:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


def sessions(pid, count):
    address = accessibility_bus_address()
    name = program_on(connect(address), pid)
    for _ in range(count):
        client = connect(address)
        own = client.call_sync(name, ROOT, "org.a11y.atspi.Application",
                               "GetApplicationBusAddress", None, None, 0, 3000).unpack()[0]
        # A client of libatspi moves to the program's own bus when it offers one.
        direct = connect(own, bus=False) if own else None
        target, dest = (direct, None) if direct else (client, name)
        for path in tree_paths(target, dest):
            target.call_sync(dest, path, "org.a11y.atspi.Accessible", "GetRole", None, None, 0,
                             3000)
            target.call_sync(dest, path, "org.freedesktop.DBus.Properties", "Get",
                             GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")), None,
                             0, 3000)
        if direct:
            direct.close_sync(None)
        client.close_sync(None)
    print(count)


def forge_status(pid):
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    body = GLib.Variant("(sa{sv}as)", ("org.a11y.Status",
                                        {"IsEnabled": GLib.Variant("b", True),
                                         "ScreenReaderEnabled": GLib.Variant("b", True)}, []))
    targets = [None] + names_of(session, pid)
    for target in targets:
        session.emit_signal(target, "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", body)
    session.flush_sync(None)
    print(len(targets))


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "odd-calls" and len(sys.argv) == 3:
        odd_calls(int(sys.argv[2]))
    elif mode == "sessions" and len(sys.argv) == 4:
        sessions(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "forge-status" and len(sys.argv) == 3:
        forge_status(int(sys.argv[2]))
    else:
        sys.exit(__doc__)
