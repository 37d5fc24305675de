"""The guest's side of the virtual-machine tests: the control line to host.py,
the package's installation, a helper that runs commands as root for the test
(which runs as a member of dialout), the session it needs, and the program's
window driven as an operator drives it.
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


class Root:
    """Runs commands as root for the test: only root may make names in /dev,
    change udev's rules or start its daemon."""

    def __init__(self, line):
        self.line = line
        self.lines = line.makefile("r")

    def run(self, *argv, check=True):
        """The command's standard output; fails the test where it fails and `check`."""
        self.line.sendall(json.dumps(argv).encode() + b"\n")
        done = json.loads(self.lines.readline())
        if check and done["status"] != 0:
            ui.fail(f"{' '.join(argv)} ended with {done['status']}: {done['out']}")
        return done["out"]


def serve_as_root(line):
    for request in line.makefile("r"):
        argv = json.loads(request)
        done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line.sendall(json.dumps({"status": done.returncode, "out": done.stdout}).encode() + b"\n")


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
        # A dialog that is closing may go between two looks at it.
        found = []
        for index in range(self.app.childCount):
            child = self.app.getChildAtIndex(index)
            try:
                if child is not None and child.getRole() in (self.pyatspi.ROLE_ALERT,
                                                             self.pyatspi.ROLE_DIALOG):
                    found.append(child)
            except Exception:  # gone from the bus meanwhile
                pass
        return found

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


def end(program):
    """Ends the program with SIGTERM, or kills it where that does not end it."""
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        print("NOTE: the program did not end within 10 s of SIGTERM; killed", flush=True)
        program.kill()
        program.wait()


def main(run, as_root=None):
    """Installs the package, runs `as_root`(control) if given, then `run`(control,
    root) as the user tester in a session of its own (a session bus and an X
    server), with `root` a Root; reports the failures to host.py."""
    control = Control()
    control.ask("hello")
    install()
    if as_root:
        as_root(control)
    mine, theirs = socket.socketpair()
    pid = os.fork()
    if pid:
        mine.close()
        serve_as_root(theirs)
        _, status = os.waitpid(pid, 0)
        sys.exit(os.waitstatus_to_exitcode(status))
    theirs.close()
    ui.drop_to("tester")
    runtime = "/tmp/runtime-tester"
    os.makedirs(runtime, mode=0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    servers = [ui.start_session_bus(runtime), ui.start_x11()]
    try:
        run(control, Root(mine))
    except SystemExit as end:  # a failed wait in the helpers
        failures.append(f"stopped: {end}")
    finally:
        for server in reversed(servers):
            server.terminate()
            server.wait(10)
        control.ask("done", failures=failures)
    sys.exit(1 if failures else 0)
