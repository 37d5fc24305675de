#!/usr/bin/python3
"""The installed program with USB serial adapters on their real driver: boots
the QEMU guest of the UART test (vm.py) with an xHCI controller, a USB hub
and one 16550A UART at /dev/ttyS0, and has guest.py drive the window and
sample-program-send there while this side plugs and pulls QEMU's emulated
FTDI adapters (usb-serial) through QEMU's machine protocol and plays the
device behind each of them and behind the UART.

- Each adapter's far end is a unix socket here; it answers Q:TEMP with a
  reply of its own, pulls its own plug 50 ms after Q:PULL, and sends "part" of a reply
  before pulling it on Q:PART.
- QEMU's trace (usb_serial_*, with the wall clock) shows the line settings
  and modem lines the guest's ftdi_sio driver set; end() judges them against
  the moment the device got its first byte.

Usage: host.py DEB STAGE. Exit status 0: every check held; 77: skipped.
"""

import os
import re
import shutil
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "uart_vm"))
import vm  # noqa: E402
from vm import Device, say  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# FTDI's SET_MODEM_CTRL request and its bits: a mask in the high byte, the
# lines' states in the low one.
MODEM_CTRL = 0x4001
DTR, RTS = 0x01, 0x02
TRACE = re.compile(r"^\d+@(\d+\.\d+):usb_serial_(\w+) dev \d+:\d+ (.*)$")


class Adapters:
    """Plugs and pulls adapters and judges each exchange guest.py announces."""

    def __init__(self, guest, trace):
        self.guest = guest
        self.qmp = guest.qmp()
        self.qmp_lock = threading.Lock()
        self.trace = trace
        self.devices = {}
        self.sockets = {}
        self.uart = Device(guest.connections["u0"].fileno(), {b"Q:TEMP": b"UART\r\n"})
        self.started = {}

    def call(self, command, **arguments):
        with self.qmp_lock:
            return self.qmp.call(command, **arguments)

    def replies(self, name):
        def pull(device):
            # Halfway through the pause: pulled at once, on a busy machine the
            # program had not yet seen the command leave, and rightly told a
            # loss during the exchange, not in its pause.
            time.sleep(0.05)
            self.unplug(name)

        def part(device):
            device.write(b"part")
            time.sleep(0.03)
            self.unplug(name)

        return {b"Q:TEMP": f"{name} 23.4 C\r\n".encode(), b"Q:PULL": pull, b"Q:PART": part}

    def plug(self, name, port, serial=None):
        """Plugs adapter `name` into USB port `port` ("1", or "4.1" behind the hub)."""
        path = os.path.join(self.guest.stage, f"c_{name}.sock")
        if os.path.lexists(path):
            os.remove(path)
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(path)
        listener.listen(1)
        self.call("chardev-add", id=f"c_{name}",
                  backend={"type": "socket", "data": {"addr": {"type": "unix", "data": {"path": path}},
                                                       "server": False}})
        listener.settimeout(10)
        self.sockets[name], _ = listener.accept()
        listener.close()
        self.devices[name] = Device(self.sockets[name].fileno(), self.replies(name))
        device = {"driver": "usb-serial", "id": name, "chardev": f"c_{name}", "bus": "xhci.0", "port": port}
        if serial is not None:
            device["serial"] = serial
        self.call("device_add", **device)
        say(f"adapter {name} plugged into USB port {port} (serial {serial!r})")
        return {}

    def unplug(self, name):
        self.call("device_del", id=name)
        deadline = time.monotonic() + 10
        while not any(e.get("event") == "DEVICE_DELETED" and e.get("data", {}).get("device") == name
                      for e in self.qmp.events):
            if time.monotonic() > deadline:
                raise RuntimeError(f"adapter {name} was not unplugged within 10 s")
            time.sleep(0.01)
            self.call("query-status")
        self.qmp.events = [e for e in self.qmp.events if e.get("data", {}).get("device") != name]
        while True:  # the chardev stays busy a moment after the device goes
            try:
                self.call("chardev-remove", id=f"c_{name}")
                break
            except RuntimeError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.02)
        self.sockets.pop(name).close()
        say(f"adapter {name} pulled out")
        return {}

    def begin(self, name):
        device = self.devices.get(name)
        if device:
            device.take()
        self.uart.take()
        self.started[name] = time.time()
        return {}

    def end(self, name):
        """What the device and the UART got since begin(), and the line as the
        driver set it: up to the device's first byte, and at the end."""
        start = self.started.pop(name)
        time.sleep(0.1)  # the close's own requests
        device = self.devices.get(name)
        first_wall = device.first_byte_wall if device else None
        received = device.take()[0] if device else b""
        uart = self.uart.take()[0]
        with open(self.trace) as trace:
            events = [(float(m[1]), m[2], m[3]) for m in map(TRACE.match, trace) if m]
        settings = {}
        lines = {"dtr": None, "rts": None}
        at_first = None
        for stamp, event, text in events:
            if stamp < start:
                continue
            if first_wall and stamp > first_wall and at_first is None:
                at_first = dict(settings, **lines)
            if event == "set_baud":
                settings["baud"] = int(text.split()[-1])
            elif event == "set_data":
                settings["data"] = text
            elif event == "set_flow_control":
                settings["flow"] = int(text.split()[-1])
            elif event == "handle_control":
                request, value = (int(v, 16) for v in re.findall(r"0x([0-9a-f]+)", text))
                if request == MODEM_CTRL:
                    if value & DTR << 8:
                        lines["dtr"] = bool(value & DTR)
                    if value & RTS << 8:
                        lines["rts"] = bool(value & RTS)
        if first_wall and at_first is None:
            at_first = dict(settings, **lines)
        return {"received": received.decode("latin-1"), "uart": uart.decode("latin-1"),
                "at_first_byte": at_first, "at_end": lines}


def main():
    stage, files, io = vm.prepared(os.path.join(HERE, "guest.py"))
    shutil.copy(os.path.join(HERE, "..", "..", "README.md"), io)
    trace = os.path.join(stage, "trace.log")
    machine = ["-device", "qemu-xhci,id=xhci", "-device", "usb-hub,bus=xhci.0,port=4",
               "-chardev", f"socket,id=u0,path={os.path.join(stage, 'u0.sock')}",
               "-serial", "chardev:u0",
               "-trace", "usb_serial_*", "-D", trace, "-msg", "timestamp=on"]
    failures = []
    with vm.booted(files, stage, machine, listen=["u0"]) as guest:
        adapters = Adapters(guest, trace)
        verdict = guest.serve(adapters)
        if verdict is None:
            failures.append("the guest ended without its verdict")
            verdict = {}
        failures += [f"guest: {failure}" for failure in verdict.get("failures", [])]
        if guest.status() != "0":
            failures.append("the guest's test did not end with 0")
    say("done")
    for failure in failures:
        print(f"FAIL: {failure}", flush=True)
    if failures:
        sys.exit(1)
    shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    main()
