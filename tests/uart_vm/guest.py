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
"""

import json
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_query as ui  # noqa: E402  the clean-system test's window helpers

SHARE = os.path.dirname(os.path.abspath(__file__))
# What the window shows for each exchange: CR LF is a line break there.
EXCHANGES = {
    2: [("?:POS", "POS 1200\n"), ("MOVE 1300", "MOVE 1300")],
    1: [("Q:TEMP", "23.4 C\n"), ("UNITS C", "UNITS C")],
}
# The CTS-held failure must come well before the driver's own closing wait (30 s).
CTS_BOUND_S = 10
# sample-program-send's status for a port with no hardware behind it (EX_UNAVAILABLE).
NO_UART_STATUS = 69

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}", flush=True)
    return ok


class Control:
    def __init__(self):
        ports = "/sys/class/virtio-ports"
        name = next(p for p in os.listdir(ports)
                    if open(f"{ports}/{p}/name").read().strip() == "control")
        self.file = open(f"/dev/{name}", "r+b", buffering=0)

    def ask(self, op, **arguments):
        self.file.write(json.dumps(dict(arguments, op=op)).encode() + b"\n")
        if op == "done":
            return None
        line = b""
        while not line.endswith(b"\n"):
            line += self.file.read(1)
        return json.loads(line)


def install():
    deb = os.path.join(SHARE, "sample-program.deb")
    # The dependencies are in the image already: apt needs no archive.
    subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", deb], check=True,
                   stdout=subprocess.DEVNULL,
                   env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "DEBIAN_FRONTEND": "noninteractive"})
    version = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}", "sample-program"],
                             check=True, capture_output=True, text=True).stdout
    print(f"installed: {version}", flush=True)
    with open("/proc/tty/driver/serial") as uarts:
        print("".join(line for line in uarts if "uart:16550A" in line), end="", flush=True)


def root_helper(requests):
    """Runs as root beside the test: makes and removes the port alias, which
    only root may do in /dev."""
    for line in requests.makefile("r"):
        what, *args = line.split()
        if what == "link":
            os.symlink(args[0], args[1])
        else:
            os.remove(args[0])
        requests.sendall(b"ok\n")


class Window:
    def __init__(self, pyatspi, program):
        self.pyatspi = pyatspi
        self.program = program
        self.app = ui.until("the program on the accessibility bus", self.running)
        self.main = ui.until("the window", lambda: self.app.childCount and self.app.getChildAtIndex(0))
        self.entry = ui.find(pyatspi, self.main, pyatspi.ROLE_TEXT, "Command:")
        self.data = ui.find(pyatspi, self.main, pyatspi.ROLE_TEXT, "Data:")
        self.ports = {n: ui.find(pyatspi, self.main, pyatspi.ROLE_RADIO_BUTTON, f"Serial Port {n}")
                      for n in (1, 2)}
        found = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid),
             "--name", "^Sample Program$"], capture_output=True, text=True, timeout=60).stdout.split()
        if not found:
            ui.fail("xdotool found no window")
        self.x_window = found[0]

    def running(self):
        if self.program.poll() is not None:
            ui.fail(f"the program ended with status {self.program.returncode}")
        return ui.find_application(self.pyatspi, self.program.pid)

    def press(self, node):
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        name = next((n for n in ("Press", "Toggle") if n in names), None)
        if name is None:
            ui.fail(f"{node.name!r} offers no Press action: {names}")
        actions.doAction(names.index(name))

    def click(self, node):
        """A mouse click near the left end of the control, as an operator's."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.height // 2),
                        str(box.y + box.height // 2), "click", "1"], check=True, timeout=30)

    def choose(self, port):
        node = self.ports[port]
        if not node.getState().contains(self.pyatspi.STATE_CHECKED):
            self.click(node)
        ui.until(f"Serial Port {port} to be selected",
                 lambda: node.getState().contains(self.pyatspi.STATE_CHECKED))

    def send(self, command):
        """Types the command into the entry and presses Enter, as an operator
        does; returns when Enter went down."""
        self.entry.queryEditableText().setTextContents("")
        subprocess.run(["xdotool", "windowfocus", "--sync", self.x_window], check=True, timeout=30)
        if not self.entry.getState().contains(self.pyatspi.STATE_FOCUSED):
            self.click(self.entry)
        ui.until("the command entry to have the focus",
                 lambda: self.entry.getState().contains(self.pyatspi.STATE_FOCUSED))
        subprocess.run(["xdotool", "type", "--delay", "20", command], check=True, timeout=60)
        ui.until("the typed command in the entry",
                 lambda: self.entry.queryText().getText(0, -1) == command)
        pressed = time.monotonic()
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=30)
        return pressed

    def shown(self):
        return self.data.queryText().getText(0, -1)

    def dialogs(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)
                if self.app.getChildAtIndex(i) is not None
                and self.app.getChildAtIndex(i).getRole() in (self.pyatspi.ROLE_ALERT,
                                                               self.pyatspi.ROLE_DIALOG)]

    def dialog_text(self, seconds):
        """The text of the dialog that comes within `seconds`, and when it came;
        closes it with OK."""
        dialog = ui.until("a dialog", lambda: (self.dialogs() or [None])[0], seconds)
        came = time.monotonic()
        labels = self.pyatspi.findAllDescendants(
            dialog, lambda n: n.getRole() == self.pyatspi.ROLE_LABEL and n.name)
        text = "\n".join(label.name for label in labels)
        self.press(ui.find(self.pyatspi, dialog, self.pyatspi.ROLE_PUSH_BUTTON, "OK"))
        ui.until("the dialog to close", lambda: not self.dialogs())
        return text, came


def run(control, helper):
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
        helper.sendall(b"link ttyS2 /dev/com1\n")
        helper.recv(3)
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
        helper.sendall(b"unlink /dev/com1\n")
        helper.recv(3)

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
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            print("NOTE: the program did not end within 10 s of SIGTERM; killed", flush=True)
            program.kill()
            program.wait()


def main():
    control = Control()
    control.ask("hello")
    install()
    mine, theirs = socket.socketpair()
    pid = os.fork()
    if pid:
        mine.close()
        root_helper(theirs)
        _, status = os.waitpid(pid, 0)
        sys.exit(os.waitstatus_to_exitcode(status))
    theirs.close()
    ui.drop_to("tester")
    runtime = "/tmp/runtime-tester"
    os.makedirs(runtime, mode=0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    servers = [ui.start_session_bus(runtime), ui.start_x11()]
    try:
        run(control, mine)
    except SystemExit as end:  # a failed wait in the helpers
        failures.append(f"stopped: {end}")
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait(10)
        control.ask("done", failures=failures)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
