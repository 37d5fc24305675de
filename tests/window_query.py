#!/usr/bin/python3
"""Runs the real program on a display server of its own, with a simulated device
on a pseudo-terminal standing for serial port 2, and carries out one query
through its window:

- X11 (Xvfb): the query is typed into the window and sent with Enter, as an
  operator does, through the X server's keyboard.
- Wayland (Weston, headless): a headless compositor has no keyboard, so the
  text is set and "Send Command" pressed through the accessibility interface.

- none: sample-program-send (as --program) runs the query from a script, with
  no display at all, and its standard output must be the reply byte for byte.

The device checks the bytes it received; the reply shown is read back through
the accessibility tree (AT-SPI), the way a screen reader reads it. On Wayland
the compositor's protocol log shows the app id the window announced.

It creates the port's device name (--link), so it runs only where /dev is its
own: in a chroot or a private mount namespace. With --ser2net instead, the
device is served by Debian's ser2net on 127.0.0.1 over RFC 2217 (with the
suite's modem-line shim preloaded into it), the program is started with
--port1 rfc2217://127.0.0.1:PORT, and the query goes to Serial Port 1, chosen
through the accessibility interface; that needs no /dev of its own.
Exit status 0 means it all held.
"""

import argparse
import grp
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty

QUERY = "Q:TEMP"
REPLY = b"23.4 C\r\n"
SHOWN = "23.4 C\n"  # the reply box breaks the line at CR LF
APP_ID = "sample-program"


def fail(message):
    print(f"FAIL: {message}", flush=True)
    sys.exit(1)


def until(what, check, seconds=30.0, every=0.1):
    """Polls check() every `every` seconds until it gives a true value; fails
    after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(every)


class Device:
    """The far end of the line: records what arrives, answers the query."""

    def __init__(self, link):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.name = os.ttyname(self.slave)
        if link is not None:
            if os.path.lexists(link):
                fail(f"{link} exists already; run this only where /dev is its own")
            os.symlink(self.name, link)
        self.received = b""
        self.lock = threading.Lock()
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            with self.lock:
                self.received += chunk
                if self.received.endswith(b"\r\n") and self.received[:-2] == QUERY.encode():
                    os.write(self.master, REPLY)

    def bytes(self):
        with self.lock:
            return self.received


def start_ser2net(device, shim, runtime):
    """ser2net serving the device over RFC 2217 on a free port of 127.0.0.1;
    its URL and the process."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    config = os.path.join(runtime, "ser2net.yaml")
    with open(config, "w", encoding="utf-8") as out:
        out.write("connection: &port\n"
                  f"  accepter: telnet(rfc2217),tcp,127.0.0.1,{port}\n"
                  f"  connector: serialdev,{device.name},115200n81,local\n")
    env = dict(os.environ, LD_PRELOAD=shim, MODEMLINES_PATHS=device.name)
    # Debian puts it in /usr/sbin, which a user's PATH may leave out.
    program = shutil.which("ser2net", path=os.environ.get("PATH", "") + ":/usr/sbin")
    server = subprocess.Popen([program, "-d", "-n", "-c", config], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def listening():
        with open("/proc/net/tcp", encoding="ascii") as table:
            return any(f":{port:04X} " in line.split()[1] + " " and line.split()[3] == "0A"
                       for line in list(table)[1:])

    until("ser2net to listen", listening, 10)
    return f"rfc2217://127.0.0.1:{port}", server


def drop_to(user):
    """Runs the rest as `user`, with the groups the system gives it."""
    entry = pwd.getpwnam(user)
    os.initgroups(user, entry.pw_gid)
    os.setgid(entry.pw_gid)
    os.setuid(entry.pw_uid)
    os.environ.update(HOME=entry.pw_dir, USER=user, LOGNAME=user)


def start_session_bus(runtime):
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1",
         f"--address=unix:path={runtime}/bus"],
        stdout=subprocess.PIPE, text=True)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    return bus


def start_x11():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = f":{display}"
    return server


def start_wayland(runtime):
    log = os.path.join(runtime, "weston.log")
    server = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--shell=kiosk-shell.so",
         "--socket=wayland-test", "--idle-time=0", "--logger-scopes=log,proto", f"--log={log}"])
    until("the Wayland socket", lambda: os.path.exists(os.path.join(runtime, "wayland-test")))
    os.environ["WAYLAND_DISPLAY"] = "wayland-test"
    return server, log


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(pyatspi, root, role, name):
    found = pyatspi.findDescendant(root, lambda n: n.getRole() == role and n.name == name)
    if found is None:
        fail(f"the window has no {role.value_nick} named {name!r}")
    return found


def send_from_script(program, device):
    """The query as a script sends it, on port 2 as the window starts."""
    done = subprocess.run([program, QUERY], capture_output=True, timeout=30)
    if done.returncode != 0:
        fail(f"{program} ended with status {done.returncode}: {done.stderr.decode(errors='replace')}")
    if device.bytes() != QUERY.encode() + b"\r\n":
        fail(f"the line carried {device.bytes()!r}, not {QUERY!r} CR LF")
    if done.stdout != REPLY:
        fail(f"{program} wrote {done.stdout!r}, not the reply {REPLY!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--platform", choices=["x11", "wayland", "none"], required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--link", help="the device name port 2 opens")
    parser.add_argument("--ser2net", metavar="SHIM",
                        help="serve the device over RFC 2217 as port 1, with this modem-line shim")
    parser.add_argument("--user", help="run the program as this member of dialout")
    args = parser.parse_args()
    if (args.link is None) == (args.ser2net is None):
        parser.error("give either --link or --ser2net")

    device = Device(args.link)
    if args.user:
        # As a serial port on Debian: the dialout group may read and write it.
        os.chown(device.name, 0, grp.getgrnam("dialout").gr_gid)
        os.chmod(device.name, 0o660)
        drop_to(args.user)
    runtime = tempfile.mkdtemp(prefix="window-query-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        os.environ.pop(name, None)
    if args.platform == "none":
        send_from_script(args.program, device)
        print(f"ok: script: {args.link} → {device.name}: sent {QUERY!r} CR LF, got {REPLY!r}", flush=True)
        return

    servers = [start_session_bus(runtime)]
    arguments = []
    try:
        if args.ser2net:
            url, server = start_ser2net(device, args.ser2net, runtime)
            servers.append(server)
            arguments = ["--port1", url]
        if args.platform == "x11":
            servers.append(start_x11())
        else:
            server, log = start_wayland(runtime)
            servers.append(server)
        # Loaded now, so that it finds the session bus just started.
        import pyatspi

        env = dict(os.environ, QT_QPA_PLATFORM="xcb" if args.platform == "x11" else "wayland",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([args.program] + arguments, env=env)
        servers.append(program)

        def running():
            if program.poll() is not None:
                fail(f"the program ended with status {program.returncode}")
            return find_application(pyatspi, program.pid)

        app = until("the program on the accessibility bus", running)
        if app.name != APP_ID:
            fail(f"the program calls itself {app.name!r}, not {APP_ID!r}")
        window = until("the window", lambda: app.childCount and app.getChildAtIndex(0))
        if window.name != "Sample Program":
            fail(f"the window's caption is {window.name!r}")
        entry = find(pyatspi, window, pyatspi.ROLE_TEXT, "Command:")
        data = find(pyatspi, window, pyatspi.ROLE_TEXT, "Data:")
        button = find(pyatspi, window, pyatspi.ROLE_PUSH_BUTTON, "Send Command")
        port2 = find(pyatspi, window, pyatspi.ROLE_RADIO_BUTTON, "Serial Port 2")
        if not port2.getState().contains(pyatspi.STATE_CHECKED):
            fail("Serial Port 2 is not selected at start")
        if args.ser2net:
            port1 = find(pyatspi, window, pyatspi.ROLE_RADIO_BUTTON, "Serial Port 1")
            if url not in port1.description:
                fail(f"Serial Port 1 is described as {port1.description!r}, without {url}")
            actions = port1.queryAction()
            names = [actions.getName(i) for i in range(actions.nActions)]
            actions.doAction(names.index("Press"))
            until("Serial Port 1 selected", lambda: port1.getState().contains(pyatspi.STATE_CHECKED))

        if args.platform == "x11":
            window_id = subprocess.run(
                ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid),
                 "--name", "^Sample Program$"],
                capture_output=True, text=True, timeout=30).stdout.split()
            if not window_id:
                fail("xdotool found no window")
            subprocess.run(["xdotool", "windowfocus", "--sync", window_id[0]], check=True, timeout=30)
            until("the command entry to have the focus",
                  lambda: entry.getState().contains(pyatspi.STATE_FOCUSED))
            subprocess.run(["xdotool", "type", "--delay", "20", QUERY], check=True, timeout=30)
            until("the typed command in the entry",
                  lambda: entry.queryText().getText(0, -1) == QUERY)
            subprocess.run(["xdotool", "key", "Return"], check=True, timeout=30)
        else:
            entry.queryEditableText().setTextContents(QUERY)
            until("the command in the entry", lambda: entry.queryText().getText(0, -1) == QUERY)
            actions = button.queryAction()
            names = [actions.getName(i) for i in range(actions.nActions)]
            if "Press" not in names:
                fail(f"Send Command offers no Press action: {names}")
            actions.doAction(names.index("Press"))

        until("the whole command on the line", lambda: device.bytes().endswith(b"\r\n"), 10)
        if device.bytes() != QUERY.encode() + b"\r\n":
            fail(f"the line carried {device.bytes()!r}, not {QUERY!r} CR LF")
        until("the reply in the window", lambda: data.queryText().getText(0, -1) == SHOWN, 10)
        running()

        if args.platform == "wayland":
            with open(log, encoding="utf-8", errors="replace") as text:
                announced = [line for line in text if "set_app_id(" in line]
            if not announced or not all(f'set_app_id("{APP_ID}")' in line for line in announced):
                fail(f"the window's app id is not {APP_ID!r}: {announced}")
        print(f"ok: {args.platform}: {url if args.ser2net else args.link} → {device.name}: sent {QUERY!r} CR LF, the window shows {SHOWN!r}", flush=True)
    finally:
        for server in reversed(servers):
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
