#!/usr/bin/python3
"""Inside the guest: installs the package with apt, starts udev, and drives
the installed window and sample-program-send, as a member of dialout, through
QEMU's emulated FTDI adapters on the guest's own ftdi_sio driver:

- the rule line the program suggests for an adapter, pasted as it stands,
  for several serial numbers and behind a hub;
- the README's udev steps as written there, and a query and a command
  through the name they make, with the line as the driver set it;
- the alias gone in the moment before udev makes it: told so;
- the adapter pulled between exchanges, during a query's pause, after part of
  a reply and while the window is idle, and plugged back;
- two adapters plugged in the opposite order: each port reaches its own;
- and never the UART at /dev/ttyS0 in the place of port 1's adapter.

host.py plugs and pulls the adapters and plays the devices behind them; it is
asked over the virtio port named "control". The control line, the
installation and the window are vm_guest.py's.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vm_guest  # noqa: E402
from vm_guest import SHARE, Window, check, ui  # noqa: E402

SEND = "/usr/bin/sample-program-send"
RULES = "/etc/udev/rules.d/70-serial-ports.rules"
# sample-program-send's statuses (sysexits.h).
NO_SUCH_PORT, NO_HARDWARE, LINE_LOST = 66, 69, 74
# Every failure must be told within this long of Enter.
TOLD_WITHIN_S = 5

# The rule line the program offers for an adapter on port 2, which has no UART:
# (row, serial number QEMU gives the adapter, USB port).
SUGGESTED = [
    ("a plain serial number", "FT4711XY", "3"),
    ("QEMU's own, with a colon", None, "3"),
    ("with a space and a star", "AB 12*", "3"),
    ("with a quote", 'AB"12', "3"),
    ("behind a hub's port", "HUB00001", "4.1"),
]
# {target}: the device /dev/com1 led to.
GONE = ("At its last exchange this port stood for /dev/com1 → {target}, and /dev/com1 is gone now: "
        "is the adapter unplugged? Nothing was sent. Plug it back in: the port uses it again as soon "
        "as /dev/com1 is back.")
LOST_BEFORE = ("The connection to the device was lost while waiting for its reply, before it sent "
               "anything.")
LOST_AFTER = "The connection to the device was lost while waiting for its reply; what it sent before that is shown."
# Port 1's adapter pulled: (row, whether it is pulled before the command, the
# command, the dialog's sentence, what the window shows then).
PULLED = [
    ("between exchanges", True, "MOVE 10", GONE, ""),
    ("during a query's pause", False, "Q:PULL", LOST_BEFORE, ""),
    ("after part of a reply", False, "Q:PART", LOST_AFTER, "part"),
    ("while the window is idle", True, "MOVE 10", GONE, ""),
]


def start_udev(control):
    subprocess.run(["/lib/systemd/systemd-udevd", "--daemon"], check=True)
    subprocess.run(["udevadm", "trigger", "--action=add"], check=True)
    subprocess.run(["udevadm", "settle", "--timeout=60"], check=True)
    print("udev is running", flush=True)


def readme_steps():
    """The README's udev steps, as written there: its commands and rule lines."""
    with open(os.path.join(SHARE, "README.md")) as readme:
        text = readme.read()
    section = text.split("## Using a USB serial adapter", 1)[1].split("\n## ", 1)[0]
    code = [line.strip() for line in section.splitlines() if line.startswith("       ")]
    find = lambda start: [line for line in code if line.startswith(start)]
    return {"identify": find("udevadm info"), "rules": find("SUBSYSTEM=="),
            "apply": find("sudo udevadm"), "check": find("ls -l"),
            "file": re.search(r"`(/etc/udev/rules\.d/[^`]+)`", section)[1]}


def send(*args, stdin=None):
    return subprocess.run([SEND, *args], capture_output=True, input=stdin, timeout=30)


def told(done):
    return f"status {done.returncode}, stdout {done.stdout!r}, stderr:\n{done.stderr.decode(errors='replace')}"


class Test:
    def __init__(self, control, root, window, program):
        self.control = control
        self.root = root
        self.window = window
        self.program = program

    # The adapters and udev.
    def plug(self, name, port, serial=None, alias=None):
        self.control.ask("plug", name=name, port=port, serial=serial)
        ui.until(f"adapter {name}'s node", lambda: os.path.exists("/dev/ttyUSB0"), 30)
        self.root.run("udevadm", "settle", "--timeout=30")
        if alias:
            ui.until(f"{alias}", lambda: os.path.lexists(alias), 30)

    def unplug(self, name, *gone):
        self.control.ask("unplug", name=name)
        for path in gone:
            ui.until(f"{path} to go", lambda: not os.path.lexists(path), 30)

    def rules(self, *lines):
        """The rules file holds `lines` alone, applied as the README says."""
        self.root.run("sh", "-c", 'mkdir -p "${1%/*}" && printf "%s\\n" "$@" | tail -n +2 > "$1"', "sh",
                      RULES, *lines)
        self.root.run("udevadm", "control", "--reload")
        self.root.run("udevadm", "trigger")
        self.root.run("udevadm", "settle", "--timeout=30")

    # What an exchange left.
    def left_behind(self):
        fds = []
        for fd in os.listdir(f"/proc/{self.program.pid}/fd"):
            try:
                fds.append(os.readlink(f"/proc/{self.program.pid}/fd/{fd}"))
            except OSError:
                pass
        return ([f for f in fds if f.startswith("/dev/tty") and f != "/dev/tty"]
                + [f"/run/lock/{name}" for name in os.listdir("/run/lock") if name.startswith("LCK..")])

    def line_as_set(self, what, seen):
        """The line as the driver set it, from QEMU's trace."""
        first, end = seen["at_first_byte"] or {}, seen["at_end"]
        print(f"{what}: the line at the first byte {first}, after the close {end}", flush=True)
        check(first.get("baud") == 9600, f"{what}: baud rate at the first byte {first.get('baud')}")
        check(first.get("data") == "parity N, data bits 8, stop bits 1",
              f"{what}: data format at the first byte {first.get('data')!r}")
        check(first.get("flow") == 1, f"{what}: flow control at the first byte {first.get('flow')} (1: RTS/CTS)")
        check(first.get("dtr") is False and first.get("rts") is True,
              f"{what}: DTR {first.get('dtr')}, RTS {first.get('rts')} at the first byte")
        check(end["dtr"] is False and end["rts"] is False,
              f"{what}: DTR {end['dtr']}, RTS {end['rts']} after the close")

    def in_window(self, port, command, shown, adapter):
        self.window.choose(port)
        self.control.ask("begin", name=adapter)
        try:
            self.window.send(command)
            ui.until(f"{shown!r} in the window", lambda: self.window.shown() == shown, 20)
        finally:
            seen = self.control.ask("end", name=adapter)
        check(seen["received"] == command + "\r\n", f"window: {adapter} got {seen['received']!r}")
        check(not seen["uart"], f"window: the UART at /dev/ttyS0 got {seen['uart']!r}")
        print(f"ok: window: port {port} {command!r} -> {shown!r}", flush=True)
        return seen

    def by_script(self, port, command, reply, adapter):
        self.control.ask("begin", name=adapter)
        try:
            done = send("--port", str(port), command)
        finally:
            seen = self.control.ask("end", name=adapter)
        check(done.returncode == 0 and done.stdout == reply.encode(), f"--port {port} {command!r}: {told(done)}")
        check(seen["received"] == command + "\r\n", f"script: {adapter} got {seen['received']!r}")
        check(not seen["uart"], f"script: the UART at /dev/ttyS0 got {seen['uart']!r}")
        print(f"ok: sample-program-send --port {port} {command!r} -> {done.stdout!r}", flush=True)
        return seen

    # The cases.
    def suggested_rules(self):
        for row, serial, usb_port in SUGGESTED:
            self.plug("C", usb_port, serial)
            done = send("--port", "2", "Q:TEMP")
            said = done.stderr.decode(errors="replace").splitlines()
            listed = next((i for i, line in enumerate(said) if line.startswith("/dev/ttyUSB0")), None)
            rule = said[listed + 1].strip() if listed is not None and listed + 1 < len(said) else ""
            print(f"{row}: {said[listed] if listed is not None else '(not listed)'}\n    {rule}", flush=True)
            if check(done.returncode == NO_HARDWARE and rule.endswith('SYMLINK+="com2"'),
                     f"{row}: no rule line for the adapter: {told(done)}"):
                self.rules(rule)
                ui.until("/dev/com2", lambda: os.path.lexists("/dev/com2"), 30)
                self.by_script(2, "Q:TEMP", "C 23.4 C\r\n", "C")
            self.rules()
            self.unplug("C", "/dev/ttyUSB0", "/dev/com2")

    def readme(self):
        steps = readme_steps()
        check(steps["file"] == RULES, f"the README names {steps['file']}")
        check(len(steps["identify"]) == 2 and len(steps["rules"]) == 2 and len(steps["apply"]) == 2
              and len(steps["check"]) == 1, f"the README's steps are not as this test reads them: {steps}")
        self.plug("B", "2", "FT0B0B0B")
        found = "".join(subprocess.run(["sh", "-c", command], capture_output=True, text=True).stdout
                        for command in steps["identify"])
        print(f"the README's step 1 finds:\n{found}", flush=True)
        values = dict(re.findall(r"^\s*(ID_\w+)=(.*)$", found, re.M))
        kernels = re.search(r'KERNELS=="([^"]+)"', found)
        check(values.get("ID_SERIAL_SHORT") == "FT0B0B0B" and kernels,
              f"the README's step 1 does not find the serial number and the socket: {found!r}")
        by_number, by_socket = steps["rules"]
        by_number = (by_number.replace('"0403"', f'"{values.get("ID_VENDOR_ID")}"')
                     .replace('"6001"', f'"{values.get("ID_MODEL_ID")}"')
                     .replace('"A50285BI"', f'"{values.get("ID_SERIAL_SHORT")}"'))
        by_socket = re.sub(r'KERNELS=="[^"]+"', f'KERNELS=="{kernels[1] if kernels else ""}"', by_socket)
        for row, rule in (("by serial number", by_number), ("by USB socket", by_socket)):
            self.root.run("sh", "-c", 'printf "%s\\n" "$1" > "$2"', "sh", rule, RULES)
            for command in steps["apply"]:
                self.root.run(*command.split()[1:])
            ui.until("/dev/com2", lambda: os.path.lexists("/dev/com2"), 30)
            listing = subprocess.run(["sh", "-c", steps["check"][0].split("#")[0]], capture_output=True,
                                     text=True).stdout
            check(listing.rstrip().endswith("/dev/com2 -> ttyUSB0"), f"README {row}: {listing!r}")
            print(f"ok: README {row}: {rule}\n    {listing.strip()}", flush=True)
            self.line_as_set(f"README {row}, script", self.by_script(2, "Q:TEMP", "B 23.4 C\r\n", "B"))
            self.by_script(2, "UNITS C", "", "B")
            if row == "by serial number":
                self.line_as_set(f"README {row}, window", self.in_window(2, "Q:TEMP", "B 23.4 C\n", "B"))
                self.in_window(2, "UNITS C", "UNITS C", "B")
                self.rules()
                ui.until("/dev/com2 to go", lambda: not os.path.lexists("/dev/com2"), 30)
        return by_socket

    def gap(self):
        """The node there, its alias not yet: as in the moment before udev makes it."""
        self.root.run("rm", "/dev/com2")
        done = send("--port", "2", "Q:TEMP")
        said = done.stderr.decode(errors="replace")
        check(done.returncode == NO_SUCH_PORT and said.startswith(
            f"sample-program-send: The udev rule in {RULES} makes /dev/com2 this port, and /dev/com2 does "
            "not exist now") and "No serial port hardware" not in said, f"the alias not made yet: {told(done)}")
        print(f"ok: the alias not made yet: status {done.returncode}\n{said}", flush=True)
        self.root.run("udevadm", "trigger")
        ui.until("/dev/com2 again", lambda: os.path.lexists("/dev/com2"), 30)

    def pulled(self):
        for row, before, command, sentence, shown in PULLED:
            self.in_window(1, "Q:TEMP", "A 23.4 C\n", "A")
            sentence = sentence.format(target=os.path.realpath("/dev/com1"))
            if before:
                self.unplug("A", "/dev/com1")
            if row == "while the window is idle":
                time.sleep(1)
                description = self.window.ports[1].description
                check(description.endswith(" at the last exchange, gone now: is the adapter unplugged?"),
                      f"{row}: the port button's description is {description!r}")
            self.window.choose(1)
            self.control.ask("begin", name="A")
            try:
                pressed = self.window.send(command)
                text, came = self.window.dialog_text(TOLD_WITHIN_S)
            except SystemExit:
                # No dialog: say where the command went, then stop.
                seen = self.control.ask("end", name="A")
                check(not seen["uart"], f"{row}: the UART at /dev/ttyS0 got {seen['uart']!r}")
                raise
            seen = self.control.ask("end", name="A")
            print(f"{row}: told {came - pressed:.2f} s after Enter:\n{text}\n", flush=True)
            check(text.startswith(sentence), f"{row}: the dialog says {text!r}")
            check(came - pressed < TOLD_WITHIN_S, f"{row}: told {came - pressed:.1f} s after Enter")
            check(self.window.shown() == shown, f"{row}: the window shows {self.window.shown()!r}")
            check(not seen["uart"], f"{row}: the UART at /dev/ttyS0 got {seen['uart']!r}")
            self.window.running()
            ui.until("nothing left open or locked", lambda: not self.left_behind(), TOLD_WITHIN_S)
            if not before:
                ui.until("/dev/com1 to go", lambda: not os.path.lexists("/dev/com1"), 30)
            self.plug("A", "1", "FT0A0A0A", "/dev/com1")
        self.in_window(1, "Q:TEMP", "A 23.4 C\n", "A")

    def pulled_during_a_run(self):
        run = subprocess.Popen([SEND, "--port", "1", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        self.control.ask("begin", name="A")
        run.stdin.write(b"Q:TEMP\n")
        run.stdin.flush()
        reply = b""
        while len(reply) < len(b"A 23.4 C\r\n"):
            reply += os.read(run.stdout.fileno(), 64)
        target = os.path.realpath("/dev/com1")
        self.unplug("A", "/dev/com1")
        run.stdin.write(b"MOVE 10\n")
        run.stdin.close()
        status = run.wait(TOLD_WITHIN_S)
        said = run.stderr.read().decode(errors="replace")
        seen = self.control.ask("end", name="A")
        print(f"a run, its adapter pulled: status {status}\n{said}", flush=True)
        check(status == NO_SUCH_PORT and said.startswith("sample-program-send: " + GONE.format(target=target)),
              f"a run, its adapter pulled: status {status}: {said!r}")
        check("start a new run, which takes port 1 as the system names it then (/dev/ttyS0 now)" in said,
              f"a run, its adapter pulled: no way on in {said!r}")
        check(seen["received"] == "Q:TEMP\r\n" and not seen["uart"],
              f"a run, its adapter pulled: the adapter got {seen['received']!r}, the UART {seen['uart']!r}")
        self.plug("A", "1", "FT0A0A0A", "/dev/com1")
        self.control.ask("begin", name="A")
        done = send("--port", "1", "Q:PART")
        self.control.ask("end", name="A")
        check(done.returncode == LINE_LOST and done.stdout == b"part"
              and LOST_AFTER in done.stderr.decode(errors="replace"),
              f"a run, its adapter pulled after part of a reply: {told(done)}")
        ui.until("/dev/com1 to go", lambda: not os.path.lexists("/dev/com1"), 30)
        self.plug("A", "1", "FT0A0A0A", "/dev/com1")

    def opposite_order(self):
        self.unplug("A", "/dev/com1")
        self.unplug("B", "/dev/com2")
        self.plug("B", "2", "FT0B0B0B", "/dev/com2")
        self.plug("A", "1", "FT0A0A0A", "/dev/com1")
        links = {n: os.readlink(f"/dev/com{n}") for n in (1, 2)}
        print(f"plugged in the opposite order: {links}", flush=True)
        check(links == {1: "ttyUSB1", 2: "ttyUSB0"}, f"plugged in the opposite order: {links}")
        self.by_script(1, "Q:TEMP", "A 23.4 C\r\n", "A")
        self.by_script(2, "Q:TEMP", "B 23.4 C\r\n", "B")


def run(control, root):
    import pyatspi

    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen(["/usr/bin/sample-program"], env=env)
    try:
        test = Test(control, root, Window(pyatspi, program), program)
        test.suggested_rules()
        by_socket = test.readme()
        test.gap()
        by_number = f'SUBSYSTEM=="tty", ENV{{ID_SERIAL_SHORT}}=="FT0A0A0A", SYMLINK+="com1"'
        test.rules(by_socket, by_number)
        test.plug("A", "1", "FT0A0A0A", "/dev/com1")
        test.pulled()
        test.pulled_during_a_run()
        test.opposite_order()
        test.window.running()
    finally:
        vm_guest.end(program)


if __name__ == "__main__":
    vm_guest.main(run, as_root=start_udev)
