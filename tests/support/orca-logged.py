#!/usr/bin/python3
# Runs Orca for a test: orca-logged.py DEBUG_FILE [ORCA_OPTIONS...]. Orca writes what it says
# to DEBUG_FILE ("SPEECH OUTPUT: '...'" lines), one line at a time so a test can follow it.
# This Orca lives on the test's private bus, so it neither looks for nor disturbs the Orca
# processes of other sessions of this user (Orca alone refuses to start beside them), and it
# keeps the process name python3 so that they do not see it either.
import builtins
import runpy
import sys

debug_file = sys.argv[1]
real_open = builtins.open


def open_line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if file == debug_file and "w" in mode:
        buffering = 1
    return real_open(file, mode, buffering, *args, **kwargs)


builtins.open = open_line_buffered
# run_path returns a copy of the launcher's globals: the replacements go into the globals its
# functions read. Orca 43 names them otherOrcas and setProcessName, Orca 51 (Debian testing)
# other_orcas and set_process_name.
main = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"]
launcher = main.__globals__
for names, replacement in (
    (("otherOrcas", "other_orcas"), lambda: []),
    (("setProcessName", "set_process_name"), lambda name: True),
):
    found = [name for name in names if name in launcher]
    if not found:
        sys.exit(f"orca-logged.py: /usr/bin/orca has none of {', '.join(names)}")
    for name in found:
        launcher[name] = replacement
sys.argv = ["orca", "--debug-file=" + debug_file] + sys.argv[2:]
sys.exit(main())
