#!/usr/bin/python3
"""Ends the real program with SIGTERM, SIGINT, SIGHUP and other signals that end
a process (SIGQUIT, SIGPIPE, SIGUSR1) in the midst of an exchange, on X11 (Xvfb), with a simulated device on a pseudo-terminal standing
for serial port 2: once during a query's pause, once while the line holds the
command back. Each time the program must die of that signal (status 128 + N as
the shell sees it) and leave no lock file, no flock and no descriptor on the
line behind.

It creates the port's device name (--link), so it runs only where /dev is its
own: in a private mount namespace. Exit status 0 means it all held.
"""

import argparse
import os
import resource
import signal
import subprocess
import sys
import termios
import threading
import time
import tty

from window_query import fail, start_x11, until

SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE, signal.SIGUSR1]


def no_core():
    """SIGQUIT dumps core: none is left behind by the test."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def holders(path):
    """Processes with `path` open, and lines of /proc/locks on its node."""
    node = os.stat(path)
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        if int(pid) == os.getpid():
            continue
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                # By the node, not the name: another devpts has a /dev/pts/0 too.
                held = os.stat(f"/proc/{pid}/fd/{fd}")
                if (held.st_dev, held.st_ino) == (node.st_dev, node.st_ino):
                    found.append(f"process {pid}")
        except OSError:
            continue
    where = f"{os.major(node.st_dev):02x}:{os.minor(node.st_dev):02x}:{node.st_ino}"
    with open("/proc/locks") as locks:
        found += [line.strip() for line in locks if where in line.split()]
    return found


def lock_files():
    return [name for name in os.listdir("/run/lock") if name.startswith("LCK..")]


def one_run(program, link, sig, held):
    master, slave = os.openpty()
    tty.setraw(slave)
    name = os.ttyname(slave)
    os.symlink(name, link)
    try:
        command = b"SET 1" if held else b"Q:A"
        proc = subprocess.Popen([program], stderr=subprocess.DEVNULL, preexec_fn=no_core)
        if held:
            termios.tcflow(slave, termios.TCOOFF)

        def device():
            received = b""
            while not received.endswith(b"\r\n"):
                try:
                    received += os.read(master, 4096)
                except OSError:
                    return
            # The command is on the line: the query's pause has begun.
            proc.send_signal(sig)

        if not held:
            threading.Thread(target=device, daemon=True).start()
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid),
             "--name", "^Sample Program$"], capture_output=True, text=True, timeout=30).stdout.split()
        if not window:
            fail("xdotool found no window")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=True, timeout=30)
        time.sleep(0.3)  # the entry takes the focus with the window
        subprocess.run(["xdotool", "type", "--delay", "10", command.decode()], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=30)
        if held:
            # The port is open, and the command waits for the line to let it go.
            until("the port's lock file", lock_files, 10, every=0.002)
            proc.send_signal(sig)
        try:
            proc.wait(30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            fail(f"{sig.name}: still running after 30 s")
        status = 128 - proc.returncode if proc.returncode < 0 else proc.returncode
        what = f"{sig.name} {'on a held line' if held else 'in a query pause'}"
        if status != 128 + sig:
            fail(f"{what}: status {status}, not {128 + sig}")
        if lock_files():
            fail(f"{what}: left {lock_files()} in /run/lock")
        if holders(name):
            fail(f"{what}: the line is still held: {holders(name)}")
        print(f"ok: {what}: status {status}, nothing left", flush=True)
    finally:
        os.unlink(link)
        os.close(master)
        os.close(slave)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--link", required=True, help="the device name port 2 opens")
    args = parser.parse_args()
    if os.path.lexists(args.link):
        fail(f"{args.link} exists already; run this only where /dev is its own")
    server = start_x11()
    os.environ["QT_QPA_PLATFORM"] = "xcb"
    try:
        for sig in SIGNALS:
            for held in (False, True):
                one_run(args.program, args.link, sig, held)
    finally:
        server.terminate()
        server.wait(10)


if __name__ == "__main__":
    main()
