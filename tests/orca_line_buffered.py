#!/usr/bin/python3
"""Runs Orca as /usr/bin/orca does, but with its debug file (--debug-file)
written line by line, so that a test reads each line as Orca writes it: Orca
opens it block-buffered."""

import builtins
import runpy
import sys

real_open = builtins.open


def line_buffered_open(file, mode="r", *args, **kwargs):
    if "w" in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return real_open(file, mode, *args, **kwargs)


builtins.open = line_buffered_open
sys.argv[0] = "orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
