#!/usr/bin/python3
"""The installed program on the Linux serial driver: boots a QEMU guest with two
emulated 16550A UARTs, installs the package in it with apt, and has guest.py
drive the program's window there, while this side plays the device on each
UART's far end and watches the UARTs' modem control registers through QEMU's
monitor.

- Port 1 (ttyS0) is a unix socket, port 2 (ttyS1) a pseudo-terminal of QEMU's.
- For the CTS check, port 1's far end is moved to a host pseudo-terminal, which
  has no modem lines: the guest's UART then sees CTS low.
- guest.py asks for each step over a virtio serial port and is told what the
  device received and which modem-line samples were taken meanwhile.

The guest's disk and boot are vm.py's, shared with the USB adapter test.

Usage: host.py DEB STAGE. Exit status 0: every check held; 77: skipped.
"""

import os
import shutil
import sys
import threading
import time

import vm
from vm import Device, raw_tty, say

# The UARTs' modem control registers, and their bits.
MCR = {1: 0x3FC, 2: 0x2FC}
DTR, RTS, OUT2 = 0x01, 0x02, 0x08
QUERIES = ("?:", "I:", "Q:")

# The device on each port: what it answers to each query. They differ, so that
# a reply shows which line it came from.
REPLIES = {1: {b"Q:TEMP": b"23.4 C\r\n"}, 2: {b"?:POS": b"POS 1200\r\n"}}

class Sampler:
    """Reads both modem control registers, over and over, with the time of each reading."""

    def __init__(self, qmp):
        self.qmp = qmp
        self.lock = threading.Lock()
        # (asked, answered, port, register): the register was read between the two.
        self.samples = []
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            for port, address in MCR.items():
                asked = time.monotonic()
                value = self.qmp.register(address)
                with self.lock:
                    self.samples.append((asked, time.monotonic(), port, value))

    def between(self, port, start, end):
        with self.lock:
            return [s for s in self.samples if s[2] == port and start <= s[0] <= end]

    def stop(self):
        self.running = False
        self.thread.join(5)


def without_close(samples):
    """The register's values less the close's own step: it drops DTR and RTS
    a moment before it turns OUT2 off, a step that spanned six samples on a
    busy guest. Longer than 20 ms is a fault."""
    values = [s[3] for s in samples]
    closing = 0
    while closing < len(values) and values[-1 - closing] == OUT2:
        closing += 1
    if closing and samples[-1][1] - samples[-closing][0] <= 0.02:
        return values[:-closing]
    return values


def runs(values):
    """0x00 ×12, 0x0a ×40, 0x00 ×3: the register's values in order, as runs."""
    out = []
    for value in values:
        if out and out[-1][0] == value:
            out[-1][1] += 1
        else:
            out.append([value, 1])
    return ", ".join(f"{value:#04x} ×{count}" for value, count in out)


class Exchanges:
    """Judges each exchange guest.py announces: the bytes the device got and the
    modem lines sampled meanwhile."""

    def __init__(self, sampler, devices, qmp):
        self.sampler = sampler
        self.devices = devices
        self.qmp = qmp
        self.failures = []
        self.started = {}

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            say(f"FAIL: {what}")
        return ok

    def begin(self, port, expect):
        self.devices[port].take()
        self.started[port] = (time.monotonic(), expect)
        return {}

    def end(self, port):
        start, expect = self.started.pop(port)
        # The window shows its result only after the port is closed; a few
        # more samples show the lines as the close left them.
        time.sleep(0.05)
        end = time.monotonic()
        received, first_byte_at = self.devices[port].take()
        samples = self.sampler.between(port, start, end)
        opened = [s for s in samples if s[3] & OUT2]
        before_first = [s[3] for s in opened if first_byte_at and s[1] < first_byte_at]
        after_first = without_close([s for s in opened if first_byte_at and s[0] > first_byte_at])
        # The driver raises DTR at every open of the device (the exchange's
        # own descriptor, then Qt's), and the program lowers it after each;
        # counted and shown, while the byte's own lines are judged below.
        rises = sum(1 for a, b in zip([0] + before_first, before_first) if b & DTR and not a & DTR)
        summary = (f"port {port}: device got {received!r}; {len(samples)} samples of "
                   f"{MCR[port]:#x}: {runs(s[3] for s in samples)}; "
                   f"{len(before_first)} open before the first byte, DTR raised {rises} time(s) then")
        say(summary)
        self.check(received == expect.encode("latin-1"),
                   f"port {port}: the device got {received!r}, not {expect!r}")
        # By the first byte the program has lowered DTR, and the lines stay as
        # it left them until the close. A query keeps the port open long enough
        # to be sampled after its first byte.
        if after_first:
            self.check(after_first[0] & (DTR | RTS) == RTS,
                       f"port {port}: DTR not low or RTS not high after the first byte "
                       f"({runs(after_first)})")
        elif expect[:2] in QUERIES:
            self.check(False, f"port {port}: no sample while the query's port was open")
        self.check(all(v & (DTR | RTS) == RTS for v in after_first),
                   f"port {port}: DTR raised or RTS dropped after the first byte ({runs(after_first)})")
        self.check(not samples or samples[-1][3] & (DTR | RTS | OUT2) == 0,
                   f"port {port}: the lines are not dropped after the close "
                   f"({runs(s[3] for s in samples[-1:])})")
        return {"received": received.decode("latin-1"), "open_samples": len(opened),
                "open_before_first_byte": len(before_first)}

    def hold_cts(self, port):
        """Moves the port's far end to a pseudo-terminal, which has no modem
        lines: QEMU then shows the guest CTS (and DSR, DCD) low."""
        # The slave stays open here too: a master with no slave open reads EIO.
        master, slave = os.openpty()
        raw_tty(slave)
        path = os.ttyname(slave)
        self.qmp.call("chardev-change", id=f"p{port}",
                      backend={"type": "serial", "data": {"device": path}})
        self.devices[port] = Device(master, REPLIES[port])
        say(f"port {port}: its far end is now {path}, with CTS off")
        return {}


def main():
    stage, files, _ = vm.prepared(os.path.join(vm.HERE, "guest.py"))
    machine = ["-chardev", f"socket,id=p1,path={os.path.join(stage, 'p1.sock')}",
               "-serial", "chardev:p1", "-chardev", "pty,id=p2", "-serial", "chardev:p2",
               "-qmp", f"unix:{os.path.join(stage, 'sample.sock')},server=on,wait=off"]
    with vm.booted(files, stage, machine, listen=["p1"]) as guest:
        qmp = guest.qmp()
        pty = next(c["filename"] for c in qmp.call("query-chardev") if c["label"] == "p2")
        devices = {1: Device(guest.connections["p1"].fileno(), REPLIES[1]),
                   2: Device(raw_tty(pty.split(":", 1)[1]), REPLIES[2])}
        sampler = Sampler(guest.qmp("sample"))
        exchanges = Exchanges(sampler, devices, qmp)
        verdict = guest.serve(exchanges)
        sampler.stop()
        rate = len(sampler.samples) / max(1e-9, sampler.samples[-1][1] - sampler.samples[0][0])
        say(f"modem control registers read {rate:.0f} times a second")
        if verdict is None:
            exchanges.check(False, "the guest ended without its verdict")
            verdict = {}
        for failure in verdict.get("failures", []):
            exchanges.check(False, f"guest: {failure}")
        exchanges.check(guest.status() == "0", "the guest's test did not end with 0")
    say("done")
    if exchanges.failures:
        print(f"FAIL: {len(exchanges.failures)} checks failed", flush=True)
        sys.exit(1)
    shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    main()
