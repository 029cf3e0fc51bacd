"""Reads the program's accessibility tree over AT-SPI, as Orca does, and
checks what a screen-reader user hears: every control by what is beside
it or on it, each lamp by what it shows and its state, and a lamp's name
changing (with its event) when the status refresh repaints the lamp.

    atspi_tree.py PID
"""
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find_app():
    for _ in range(200):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        time.sleep(0.05)
    sys.exit("the program did not appear on the AT-SPI bus")


def walk(node, out):
    out.append(node)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, out)
    return out


def nodes():
    return walk(find_app(), [])


def with_role(role, name):
    return [n for n in nodes() if n.getRoleName() == role and n.name == name]


def wait_for(role, name, seconds=5):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = with_role(role, name)
        if found:
            return found[0]
        pump(0.1)
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{node.name!r} offers no Press action: {names}")
    action.doAction(names.index("Press"))


renamed = []
pyatspi.Registry.registerEventListener(
    lambda e: renamed.append((e.source.name, e.source.getRoleName())), "object:property-change:accessible-name")

find_app()
pump(0.5)  # a first status refresh
tree = nodes()
described = [(n.getRoleName(), n.name, n.description) for n in tree]

# The controls a person operates all have a name, and none is a bare
# objectName (the parts Qt puts inside a combo box or a table aside).
for node in tree:
    role, name = node.getRoleName(), node.name
    inside = node.parent.getRoleName() if node.parent is not None else ""
    if role in ("push button", "text", "check box", "radio button", "table", "combo box", "panel") \
            and inside not in ("combo box", "table"):
        check(name != "", f"a {role} without a name, in a {inside}")
for role, name, _ in described:
    check(not name.startswith("Led_") and name not in ("Ed_CS", "Edit1", "Ed_Table", "Memo_SQL", "DBGrid1"),
          f"a {role} named by its objectName: {name!r}")

expected = [
    ("text", "Запрос на подключение"),
    ("text", "TableName"),
    ("text", "Свободное поле"),
    ("text", "Редактор"),
    ("table", "Сетка данных"),
    ("panel", "Соединение через"),
    ("panel", "CursorLocation"),
    ("panel", "DataSet"),
    ("push button", "ADOConnection1: соединение закрыто"),
    ("push button", "ADOQuery1: запрос закрыт"),
    ("push button", "ADOTable1: таблица закрыта"),
    ("push button", "DataSource1: включён"),
    ("push button", "ADOConnection1: строка подключения задана"),
    ("push button", "ADOCommand1: без своей строки подключения"),
    ("push button", "ADOTable1: своя строка подключения"),
    ("push button", "ADOConnection"),
]
for role, name in expected:
    check(any(r == role and n == name for r, n, _ in described), f"no {role} named {name!r}")

# The Mode list: Qt names a combo box by its item; the caption comes as the
# description and as the label it is labelled by.
combos = [n for n in tree if n.getRoleName() == "combo box"]
check(len(combos) == 1, f"{len(combos)} combo boxes")
for combo in combos:
    check(combo.description == "Mode", f"the combo box is described as {combo.description!r}")
    labels = [r.getTarget(0).name for r in combo.getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getNTargets() > 0]
    check(labels == ["Mode"], f"the combo box is labelled by {labels}")
edit = with_role("text", "Запрос на подключение")
if edit:
    labels = [r.getTarget(0).name for r in edit[0].getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getNTargets() > 0]
    check(labels == ["Запрос на подключение"], f"the top edit is labelled by {labels}")

# Pressing the connection lamp opens the connection; the next refresh
# renames the lamp, and the bridge reports the new name.
lamp = with_role("push button", "ADOConnection1: соединение закрыто")
if lamp:
    press(lamp[0])
    opened = wait_for("push button", "ADOConnection1: соединение открыто")
    check(opened is not None, "the connection lamp did not come to say 'соединение открыто'")
    check(("ADOConnection1: соединение открыто", "push button") in renamed,
          f"no name-change event for the lamp; events: {renamed}")
    if opened is not None:
        check(opened.getState().contains(pyatspi.STATE_CHECKED), "the lit lamp is not checked")
    spot = with_role("push button", "ADOConnection")
    check(bool(spot) and spot[0].description == "ADOConnection1: соединение открыто",
          f"the connection's hot spot says {spot[0].description if spot else None!r}")

# Selecting the query names the editor by what it now holds.
spot = with_role("push button", "ADOQuery")
if spot:
    press(spot[0])
    check(wait_for("text", "Редактор: SQL ADOQuery1") is not None, "the editor is not named after the query's SQL")
    check(wait_for("push button", "Выбран ADOQuery1") is not None, "the marker does not say the query is selected")

if failures:
    print("\n".join(f"{r} | {n!r} | {d!r}" for r, n, d in described))
    sys.exit(1)
print(f"AT-SPI tree: {len(tree)} nodes read, all checks passed")
