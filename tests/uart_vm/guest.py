#!/usr/bin/python3
"""Inside the guest: installs the package with apt, then, as a member of
dialout, drives the installed program's window on X11 (Xvfb, typed through the
X server's keyboard, read back through AT-SPI) against the two real UARTs:

- a query and a command on each port, the window showing the reply;
- port 1 named /dev/com1 -> /dev/ttyS2, which has no UART: the dialog;
- port 1 with CTS held off by the device: the dialog, in bounded time, and
  the program still working on port 2 afterwards.

host.py, on the far end of each UART, says what the device received and what
the modem lines did; it is asked over the virtio port named "control".
The control line, the installation and the window are vm_guest.py's.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vm_guest  # noqa: E402
from vm_guest import Window, check, ui  # noqa: E402

# What the window shows for each exchange: CR LF is a line break there.
EXCHANGES = {
    2: [("?:POS", "POS 1200\n"), ("MOVE 1300", "MOVE 1300")],
    1: [("Q:TEMP", "23.4 C\n"), ("UNITS C", "UNITS C")],
}
# The CTS-held failure must come well before the driver's own closing wait (30 s).
CTS_BOUND_S = 10
# sample-program-send's status for a port with no hardware behind it (EX_UNAVAILABLE).
NO_UART_STATUS = 69


def run(control, root):
    import pyatspi

    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen(["/usr/bin/sample-program"], env=env)
    try:
        window = Window(pyatspi, program)

        def exchange(port, command, shown):
            window.choose(port)
            control.ask("begin", port=port, expect=command + "\r\n")
            try:
                window.send(command)
                ui.until(f"{shown!r} in the window", lambda: window.shown() == shown, 20)
            finally:
                seen = control.ask("end", port=port)
            print(f"ok: port {port}: {command!r} -> the window shows {shown!r} "
                  f"({seen['open_samples']} samples while open)", flush=True)

        for port, steps in EXCHANGES.items():
            for command, shown in steps:
                exchange(port, command, shown)

        # Port 1 named by an alias for a /dev/ttyS* that has no UART.
        root.run("ln", "-s", "ttyS2", "/dev/com1")
        window.choose(1)
        control.ask("begin", port=1, expect="")
        try:
            window.send("Q:TEMP")
            text, _ = window.dialog_text(30)
        finally:
            control.ask("end", port=1)
        print(f"dialog (no UART):\n{text}\n", flush=True)
        # The sentence, the ports there are, then the port, its device and the reason.
        sentence, listing, port = (text.split("\n\n") + ["", ""])[:3]
        check(sentence == "No serial port hardware answers at /dev/ttyS2: the system has the name, "
                          "but no device behind it.",
              f"the no-UART dialog's sentence is {sentence!r}")
        check("/dev/ttyS0" in listing and "/dev/ttyS1" in listing and "ttyS2" not in listing,
              f"the no-UART dialog does not list the two UARTs alone: {listing!r}")
        check(port == "Serial Port 1 (/dev/com1 → /dev/ttyS2): Input/output error",
              f"the no-UART dialog ends {port!r}")
        root.run("rm", "/dev/com1")
        # Port 1 went by the alias: it is the built-in UART again only once
        # chosen anew, by a second click while it is chosen.
        window.choose(1)
        window.click(window.ports[1])

        # CTS held off by the device: the command cannot leave the UART.
        control.ask("hold_cts", port=1)
        control.ask("begin", port=1, expect="")
        try:
            pressed = window.send("UNITS F")
            text, came = window.dialog_text(CTS_BOUND_S)
        finally:
            control.ask("end", port=1)
        took = came - pressed
        print(f"dialog (CTS held, {took:.1f} s after Enter):\n{text}\n", flush=True)
        for part in ("9 of 9 bytes of the command were not sent: the device did not raise CTS",
                     "Serial Port 1 (/dev/ttyS0):"):
            check(part in text, f"the CTS dialog does not say {part!r}")
        window.running()
        exchange(2, "?:POS", "POS 1200\n")

        # The same query from a script, with no window, on the real driver.
        control.ask("begin", port=2, expect="?:POS\r\n")
        try:
            done = subprocess.run(["/usr/bin/sample-program-send", "--port", "2", "?:POS"],
                                  capture_output=True, timeout=30)
        finally:
            control.ask("end", port=2)
        check(done.returncode == 0, f"sample-program-send ended with status {done.returncode}: "
                                    f"{done.stderr.decode(errors='replace')}")
        check(done.stdout == b"POS 1200\r\n", f"sample-program-send wrote {done.stdout!r}")
        print(f"ok: sample-program-send: port 2 '?:POS' -> {done.stdout!r}, status 0", flush=True)
        # And a port with no UART behind it, from a script: its status and sentence.
        done = subprocess.run(["/usr/bin/sample-program-send", "--device", "/dev/ttyS2", "Q:TEMP"],
                              capture_output=True, timeout=30)
        said = done.stderr.decode(errors="replace")
        print(f"sample-program-send --device /dev/ttyS2: status {done.returncode}:\n{said}", flush=True)
        check(done.returncode == NO_UART_STATUS, f"sample-program-send ended with status {done.returncode}")
        check("No serial port hardware answers at /dev/ttyS2" in said,
              f"sample-program-send does not say the UART is missing: {said!r}")
    finally:
        vm_guest.end(program)


if __name__ == "__main__":
    vm_guest.main(run)
