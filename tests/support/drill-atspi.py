#!/usr/bin/python3
# Reads the drill's window through the accessibility tree, as a screen reader does, so a test
# knows the word it must type. Needs the AT-SPI bus of the test's session; DRILL_PID names the
# drill's process.
#   drill-atspi.py word       prints the word shown (the prompt label)
#   drill-atspi.py score      prints the score text
#   drill-atspi.py answer     prints the text of the answer box
#   drill-atspi.py seconds    prints the seconds of the game gone by, from the time bar
#   drill-atspi.py start      presses the start button through its accessible action
#   drill-atspi.py keys WORD  prints the 2-beolsik (Dubeolsik) keys that type WORD, one a line
import os
import sys
import time

# 2-beolsik keys of the initial consonants, vowels and final consonants, in Unicode's order.
INITIALS = "r R s e E f a q Q t T d w W c z x v g".split()
VOWELS = "k o i O j p u P h hk ho hl y n nj np nl b m ml l".split()
FINALS = [""] + "r R rt s sw sg e f fr fa fq ft fx fv fg a q qt t T d w c z x v g".split()


def keys(word):
    for syllable in word:
        index = ord(syllable) - 0xAC00
        if not 0 <= index < 11172:
            raise SystemExit("not a Hangul syllable: " + syllable)
        for part in INITIALS[index // 588] + VOWELS[index % 588 // 28] + FINALS[index % 28]:
            print(part)


def component(wanted):
    import pyatspi

    def find(node):
        try:
            if wanted(pyatspi, node):
                return node
            for child in node:
                found = find(child)
                if found:
                    return found
        except Exception:
            pass
        return None

    # The drill may still be registering with the bus.
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app and app.get_process_id() == int(os.environ["DRILL_PID"]):
                found = find(app)
                if found:
                    return found
        time.sleep(0.1)
    raise SystemExit("the drill's window is not in the accessibility tree")


def label(description):
    return component(
        lambda pyatspi, node: node.getRole() == pyatspi.ROLE_LABEL and node.description == description
    ).name


def answer():
    box = component(lambda pyatspi, node: node.getRole() == pyatspi.ROLE_TEXT and node.name == "답")
    return box.queryText().getText(0, -1)


def seconds():
    bar = component(
        lambda pyatspi, node: node.getRole() == pyatspi.ROLE_PROGRESS_BAR and node.name == "시간"
    )
    return int(bar.queryValue().currentValue)


def start():
    button = component(
        lambda pyatspi, node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == "시작"
    )
    button.queryAction().doAction(0)


if sys.argv[1] == "keys":
    keys(sys.argv[2])
elif sys.argv[1] == "word":
    print(label("입력할 단어"))
elif sys.argv[1] == "score":
    print(label("점수"))
elif sys.argv[1] == "answer":
    print(answer())
elif sys.argv[1] == "seconds":
    print(seconds())
elif sys.argv[1] == "start":
    start()
else:
    raise SystemExit("usage: drill-atspi.py word|score|answer|seconds|start|keys WORD")
