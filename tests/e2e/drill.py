"""Reads the drill's window through the accessibility bus (AT-SPI) and plays it with xdotool.
Usage:
  drill.py started      waits until a game runs: the prompt shows a word, the time bar is not full
  drill.py score SCORE  answers the prompt until the score text reads SCORE
Exits 1 with a sentence when the window does not do what is asked within ten seconds.
DRILL_WINDOW, where set, is the drill's X window: it is given the keyboard before every key.
Answers are entered through the answer box's accessible text and judged with a real Enter key."""
import os
import subprocess
import sys
import time

import pyatspi


def find(node, wanted):
    if wanted(node):
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child and find(child, wanted)
        if found:
            return found
    return None


def text(node):
    # Read from the window itself, not from what earlier events left in the cache.
    node.clear_cache()
    return node.name


def wait_for(test, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.05)
    return False


def drill():
    found = []
    wait_for(lambda: found.extend(a for a in pyatspi.Registry.getDesktop(0)
                                  if a and a.name == "hangul-drill") or found)
    if not found:
        sys.exit("FAIL: the drill is not on the accessibility bus")
    return found[0]


def component(app, role, wanted):
    node = find(app, lambda n: n.getRoleName() == role and wanted(n))
    if node is None:
        sys.exit(f"FAIL: the window has no {role} it should have")
    return node


def wait_until_started(app):
    prompt = component(app, "label", lambda n: n.description == "입력할 단어")
    time_bar = component(app, "progress bar", lambda n: n.name == "시간")

    def running():
        time_bar.clear_cache()
        return text(prompt) != "Label1" and time_bar.queryValue().currentValue < 10

    if not wait_for(running):
        sys.exit("FAIL: no game started")


def focus_window():
    # On a shared X server another program's window may have taken the keyboard.
    if os.environ.get("DRILL_WINDOW"):
        subprocess.run(["xdotool", "windowfocus", "--sync", os.environ["DRILL_WINDOW"]], check=True)


def reach_score(app, goal):
    prompt = component(app, "label", lambda n: n.description == "입력할 단어")
    score = component(app, "label", lambda n: n.description == "점수")
    answer = component(app, "text", lambda n: n.name == "답").queryEditableText()
    for _ in range(3 * goal):
        before = text(score)
        if before == str(goal):
            return
        word = text(prompt)
        # Entered through the accessibility interface, as assistive technology would: typing
        # Hangul with xdotool races its borrowed key codes against a slow (sanitizer) build.
        answer.setTextContents(word)
        # A lost key leaves the score as it was: Enter once more judges what the box holds.
        for seconds in (3, 10):
            focus_window()
            subprocess.run(["xdotool", "key", "Return"], check=True)
            if wait_for(lambda: text(score) != before, seconds):
                break
        else:
            sys.exit(f"FAIL: the score stayed {before} after {word!r}")
    sys.exit(f"FAIL: the score is {text(score)}, not {goal}")


def main():
    app = drill()
    if sys.argv[1] == "started":
        wait_until_started(app)
    else:
        reach_score(app, int(sys.argv[2]))


main()
