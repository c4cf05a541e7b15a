#!/usr/bin/python3
"""Reads the accessible tree of the running program through AT-SPI, as a
screen reader does, on each page of a run driven by keys, and checks the
names, roles, relations and spin values that a blind author relies on.
Usage: atspi-tree.py PROGRAM QUESTION_FILE; exits non-zero on the first
difference."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program = sys.argv[1]
question_file = sys.argv[2]
COUNT_PROMPT = "Укажите количество вариантов ответа к данному вопросу"
INT32 = (-2147483648, 2147483647)


class Mismatch(Exception):
    pass


def pump():
    """Lets the events from the program reach the client's cache."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, seconds=30):
    """Polls probe until it gives a true value; its last error on time-out."""
    deadline = time.monotonic() + seconds
    error = None
    while time.monotonic() < deadline:
        pump()
        try:
            found = probe()
            if found:
                return found
        except Mismatch as mismatch:
            error = mismatch
        except Exception as failure:  # the tree changes under the reader
            error = failure
        time.sleep(0.1)
    raise Mismatch(f"{what}: {error}" if error else what)


# What the program announced: (event type, role, index in the window) of each
# name and value change, as a screen reader hears them.
heard = []


def listen(event):
    try:
        heard.append((event.type, event.source.getRoleName(), event.source.getIndexInParent()))
    except Exception:  # the source went away
        pass


def heard_for(event_type, node):
    key = (event_type, node.getRoleName(), node.getIndexInParent())
    return key in heard


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "100", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "50", "--", text], check=True)


def has_keyboard(title):
    """Whether the window titled so has the keyboard: the keys sent next are its own."""
    focused = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], capture_output=True,
                             encoding="utf-8", errors="replace", check=False)
    return focused.returncode == 0 and focused.stdout.strip() == title


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "tstwriter":
            return app
    return None


def main_window():
    app = application()
    if app is None:
        return None
    for window in app:
        if window.name == "Form1":
            return window
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def children(window, role):
    return [child for child in window if child.getRoleName() == role]


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def expect(what, actual, expected):
    if actual != expected:
        raise Mismatch(f"{what}: {actual!r}, expected {expected!r}")


def check_field(what, node, name, description=""):
    expect(f"{what} shown", showing(node), True)
    expect(f"{what} name", node.name, name)
    expect(f"{what} labelled by", labelled_by(node), [name])
    expect(f"{what} description", node.description, description)


def check_spin(what, node, value, minimum, maximum):
    spin = node.queryValue()
    expect(f"{what} value", spin.currentValue, value)
    expect(f"{what} range", (spin.minimumValue, spin.maximumValue), (minimum, maximum))
    text = node.queryText()
    expect(f"{what} text", text.getText(0, -1), str(value))


def start_page(window):
    expect("window role", window.getRoleName(), "frame")
    buttons = [b.name for b in children(window, "push button") if showing(b)]
    expect("start page buttons", buttons, ["Создать новый файл вопросов"])
    return True


def question_page(window, count):
    texts = children(window, "text")
    spins = children(window, "spin button")
    memo = texts[-1]
    expect("question field role", memo.getRoleName(), "text")
    check_field("question field", memo, "Введите вопрос")
    check_field("count field", spins[0], COUNT_PROMPT)
    check_spin("count field", spins[0], count, 2, 6)
    expect("option fields shown", [showing(t) for t in texts[:-1]], [False] * 6)
    return True


def answers_page(window, n, scores):
    texts = children(window, "text")
    spins = children(window, "spin button")
    expect("question field shown", showing(texts[-1]), False)
    for k in range(1, 7):
        shown = k <= n
        expect(f"option {k} shown", (showing(texts[k - 1]), showing(spins[k - 1])),
               (shown, shown))
        if not shown:
            continue
        check_field(f"option {k} text", texts[k - 1], f"вариант {k}")
        check_field(f"option {k} score", spins[k - 1], "его балл", f"балл варианта {k}")
        # The first score keeps the count field's maximum; the others have none.
        limits = (0, 6) if k == 1 else INT32
        check_spin(f"option {k} score", spins[k - 1], scores[k - 1], *limits)
    return True


def run():
    window = wait_for("the window Form1 in the accessible tree", main_window)
    wait_for("the start page", lambda: start_page(window))
    wait_for("Form1 with the keyboard", lambda: has_keyboard("Form1"))
    keys("Tab", "Return")  # "Создать новый файл вопросов": the file dialog
    wait_for("the file dialog with the keyboard",
             lambda: has_keyboard("Открытие для добавления вопросов"))
    type_text(question_file)
    keys("Return")
    wait_for("the question page", lambda: question_page(window, 2))
    wait_for("Form1 with the keyboard again", lambda: has_keyboard("Form1"))
    keys("Tab", "Tab", "Tab", "Tab")  # from no focus round to the question field
    type_text("Два и два?")
    keys("shift+Tab", "Up")  # three options
    wait_for("the count field at 3", lambda: question_page(window, 3))
    keys("Tab", "Tab", "space")  # the bottom button
    wait_for("the answers page", lambda: answers_page(window, 3, [0, 0, 0]))
    # The count field became the first score field: its new name was told.
    first_score = children(window, "spin button")[0]
    wait_for("a name change of the first score field",
             lambda: heard_for("object:property-change:accessible-name", first_score))
    keys("Tab", "Tab", "Tab", "Tab", "Tab")  # the second score field
    heard.clear()
    type_text("-5")
    wait_for("the second score at -5", lambda: answers_page(window, 3, [0, -5, 0]))
    second_score = children(window, "spin button")[1]
    wait_for("a value change of the second score field",
             lambda: heard_for("object:property-change:accessible-value", second_score))


# The listener comes first, as a screen reader runs before the program: a
# program learns which events are listened to when it starts and then from the
# registry's signals, and one that starts between two registrations may never
# send the second kind.
pyatspi.Registry.registerEventListener(listen, "object:property-change:accessible-name",
                                       "object:property-change:accessible-value")
running = subprocess.Popen([program])
try:
    run()
except Mismatch as mismatch:
    print(f"AT-SPI: {mismatch}", file=sys.stderr)
    sys.exit(1)
finally:
    running.kill()
    running.wait()
print("AT-SPI: names, roles, relations and spin values as expected on every page.")
