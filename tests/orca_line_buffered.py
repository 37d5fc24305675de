#!/usr/bin/python3
"""Runs Orca as /usr/bin/orca does, with two changes for the tests: its debug
file (--debug-file) is written line by line, so that a test reads each line as
Orca writes it (Orca opens it block-buffered); and it runs beside any other
Orca of the same user, the operator's own or another test's, since each test
has buses and a display of its own (Orca refuses to start beside another)."""

import builtins
import runpy
import sys

real_open = builtins.open


def line_buffered_open(file, mode="r", *args, **kwargs):
    if "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return real_open(file, mode, *args, **kwargs)


builtins.open = line_buffered_open
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
launcher["main"].__globals__["otherOrcas"] = lambda: []
sys.argv[0] = "orca"
sys.exit(launcher["main"]())
