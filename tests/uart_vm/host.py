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

The guest's disk (Debian 12 with the package's dependencies and the test's
tools), kernel and initrd are cached in $SAMPLE_PROGRAM_VM_CACHE
(/var/cache/sample-program-vm by default), keyed on what goes into them; each
run writes to an overlay of its own.

Usage: host.py DEB STAGE. Exit status 0: every check held; 77: skipped.
"""

import fcntl
import hashlib
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.environ.get("SAMPLE_PROGRAM_VM_CACHE", "/var/cache/sample-program-vm")
# What the guest needs beyond the package's own dependencies.
GUEST_TOOLS = ["linux-image-amd64", "kmod", "xvfb", "xdotool", "python3-pyatspi",
               "at-spi2-core", "dbus-daemon", "passwd"]
USER_HOOK = 'chroot "$1" useradd --create-home --groups dialout tester'
INIT_HOOK = 'install -m 755 "{init}" "$1/sbin/guest-init"'

# The UARTs' modem control registers, and their bits.
MCR = {1: 0x3FC, 2: 0x2FC}
DTR, RTS, OUT2 = 0x01, 0x02, 0x08
QUERIES = ("?:", "I:", "Q:")

# The device on each port: what it answers to each query. They differ, so that
# a reply shows which line it came from.
REPLIES = {1: {b"Q:TEMP": b"23.4 C\r\n"}, 2: {b"?:POS": b"POS 1200\r\n"}}

START = time.monotonic()


def say(message):
    print(f"[{time.monotonic() - START:6.1f} s] {message}", flush=True)


def skip(why):
    print(f"SKIP: {why}", flush=True)
    sys.exit(77)


def apt_sources():
    for path in ("/etc/apt/sources.list.d/debian.sources", "/etc/apt/sources.list"):
        if os.access(path, os.R_OK):
            return path
    skip("no Debian sources in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list")


def depends_of(deb):
    """The package names the .deb depends on: the first of each alternative."""
    field = subprocess.run(["dpkg-deb", "--field", deb, "Depends"], check=True,
                           capture_output=True, text=True).stdout
    return [re.split(r"[\s(]", item.split("|")[0].strip())[0]
            for item in field.split(",") if item.strip()]


def guest_files(deb):
    """The cached disk image, kernel and initrd of a guest for this package."""
    sources = apt_sources()
    packages = sorted(set(GUEST_TOOLS + depends_of(deb)))
    with open(os.path.join(HERE, "guest-init.sh"), "rb") as init, open(sources, "rb") as lists:
        what = json.dumps([packages, USER_HOOK, INIT_HOOK]).encode() + init.read() + lists.read()
    key = hashlib.sha256(what).hexdigest()[:16]
    folder = os.path.join(CACHE, f"guest-{key}")
    files = [os.path.join(folder, name) for name in ("disk.raw", "vmlinuz", "initrd.img")]
    os.makedirs(CACHE, exist_ok=True)
    with open(os.path.join(CACHE, "lock"), "w") as lock:
        # Two runs at once take turns; the second finds the first one's image.
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(folder):
            build_guest(packages, sources, folder)
    return files


def build_guest(packages, sources, folder):
    for old in os.listdir(CACHE):  # images of other package lists, a half-built one
        if old.startswith(("guest-", "partial")):
            shutil.rmtree(os.path.join(CACHE, old))
    partial = os.path.join(CACHE, "partial")
    root = os.path.join(partial, "root")
    os.makedirs(partial)
    say(f"building the guest image (cached in {folder})")
    init = os.path.join(HERE, "guest-init.sh")
    subprocess.run(["mmdebstrap", "--quiet", "--variant=apt", "--include=" + ",".join(packages),
                    "--customize-hook=" + USER_HOOK,
                    "--customize-hook=" + INIT_HOOK.format(init=init),
                    "bookworm", root, sources], check=True)
    boot = os.path.join(root, "boot")
    kernels = sorted(name for name in os.listdir(boot) if name.startswith("vmlinuz-"))
    version = kernels[-1][len("vmlinuz-"):]
    shutil.copy(os.path.join(boot, f"vmlinuz-{version}"), os.path.join(partial, "vmlinuz"))
    shutil.copy(os.path.join(boot, f"initrd.img-{version}"), os.path.join(partial, "initrd.img"))
    used = int(subprocess.run(["du", "-sb", root], check=True, capture_output=True,
                              text=True).stdout.split()[0])
    size_mib = used * 13 // 10 // 2**20 + 256  # room for the package and dpkg's own files
    subprocess.run(["mke2fs", "-q", "-t", "ext4", "-L", "guest", "-d", root,
                    os.path.join(partial, "disk.raw"), f"{size_mib}M"], check=True)
    shutil.rmtree(root)
    os.rename(partial, folder)
    say("guest image built")


class Qmp:
    """One connection to QEMU's machine protocol."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX)
        deadline = time.monotonic() + 30
        while True:  # QEMU makes its monitor sockets a moment after it starts
            try:
                self.sock.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.lines = self.sock.makefile("rb")
        json.loads(self.lines.readline())  # the greeting
        self.call("qmp_capabilities")

    def call(self, command, **arguments):
        self.sock.sendall(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        while True:
            answer = json.loads(self.lines.readline())
            if "return" in answer:
                return answer["return"]
            if "error" in answer:
                raise RuntimeError(f"{command}: {answer['error']['desc']}")
            # an event: not an answer

    def register(self, address):
        text = self.call("human-monitor-command", **{"command-line": f"i /b {address:#x}"})
        return int(text.rsplit("=", 1)[1], 16)


class Device:
    """The far end of one line: records what arrives, answers the queries it knows."""

    def __init__(self, fd, replies):
        self.fd = fd
        self.replies = replies
        self.lock = threading.Lock()
        self.received = b""
        self.first_byte_at = None
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                if not self.received:
                    self.first_byte_at = time.monotonic()
                self.received += chunk
                if self.received.endswith(b"\r\n") and self.received[:-2] in self.replies:
                    os.write(self.fd, self.replies[self.received[:-2]])

    def take(self):
        with self.lock:
            taken = self.received, self.first_byte_at
            self.received, self.first_byte_at = b"", None
            return taken


def raw_tty(path_or_fd):
    fd = os.open(path_or_fd, os.O_RDWR | os.O_NOCTTY) if isinstance(path_or_fd, str) else path_or_fd
    tty.setraw(fd)
    return fd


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


def without_close(values):
    """The register's values less the close's own step: it drops DTR and RTS
    a moment before it turns OUT2 off. More than a step's worth is a fault."""
    closing = 0
    while closing < len(values) and values[-1 - closing] == OUT2:
        closing += 1
    return values[:len(values) - closing] if closing <= 2 else values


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
        after_first = without_close([s[3] for s in opened if first_byte_at and s[0] > first_byte_at])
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


def serve(control, exchanges):
    """Answers guest.py's requests until it says it is done; gives its verdict."""
    lines = control.makefile("rwb")
    for line in lines:
        request = json.loads(line)
        op = request.pop("op")
        if op == "done":
            return request
        if op == "hello":
            say("the guest is up")
            answer = {}
        else:
            answer = getattr(exchanges, op)(**request)
        lines.write(json.dumps(answer).encode() + b"\n")
        lines.flush()
    return None


def kvm_usable():
    with open("/proc/cpuinfo") as cpus:
        flags = re.search(r"^flags\s*:(.*)$", cpus.read(), re.M)
    if not flags or not ({"vmx", "svm"} & set(flags.group(1).split())):
        return False
    try:
        os.close(os.open("/dev/kvm", os.O_RDWR))
        return True
    except OSError:
        return False


def run_guest(files, stage, accel, boot_deadline):
    """Boots the guest once and serves it; the verdict, or None if it did not boot in time."""
    disk, kernel, initrd = files
    overlay = os.path.join(stage, "overlay.qcow2")
    if os.path.exists(overlay):
        os.remove(overlay)
    subprocess.run(["qemu-img", "create", "-q", "-f", "qcow2", "-F", "raw", "-b", disk, overlay],
                   check=True)
    path = lambda name: os.path.join(stage, name)
    for name in ("p1.sock", "control.sock", "qmp.sock", "sample.sock", "io/status"):
        if os.path.lexists(path(name)):
            os.remove(path(name))
    listeners = {}
    for name in ("p1", "control"):
        listeners[name] = socket.socket(socket.AF_UNIX)
        listeners[name].bind(path(f"{name}.sock"))
        listeners[name].listen(1)
    cpu = ["-accel", "kvm", "-cpu", "host"] if accel == "kvm" else \
          ["-accel", "tcg,thread=multi", "-cpu", "max"]
    # No display and the guest's console on a virtio port: nothing but the
    # program writes to COM1.
    command = ["qemu-system-x86_64", *cpu, "-m", "1536", "-smp", "2",
               "-nodefaults", "-no-user-config", "-display", "none",
               "-kernel", kernel, "-initrd", initrd,
               "-append", "root=/dev/vda rw console=tty0 quiet init=/sbin/guest-init",
               "-drive", f"file={overlay},if=virtio,format=qcow2,cache=unsafe",
               "-virtfs", f"local,path={path('io')},mount_tag=io,security_model=none",
               "-device", "virtio-serial-pci",
               "-chardev", "stdio,id=con,signal=off", "-device", "virtconsole,chardev=con",
               "-chardev", f"socket,id=control,path={path('control.sock')}",
               "-device", "virtserialport,chardev=control,name=control",
               "-chardev", f"socket,id=p1,path={path('p1.sock')}", "-serial", "chardev:p1",
               "-chardev", "pty,id=p2", "-serial", "chardev:p2",
               "-qmp", f"unix:{path('qmp.sock')},server=on,wait=off",
               "-qmp", f"unix:{path('sample.sock')},server=on,wait=off"]
    say(f"booting the guest ({accel})")
    qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)

    def relay():
        for line in qemu.stdout:
            print("guest: " + line.decode("utf-8", "replace").rstrip("\r\n"), flush=True)

    threading.Thread(target=relay, daemon=True).start()
    try:
        connections = {}
        for name, listener in listeners.items():
            listener.settimeout(30)
            connections[name], _ = listener.accept()
        qmp = Qmp(path("qmp.sock"))
        pty = next(c["filename"] for c in qmp.call("query-chardev") if c["label"] == "p2")
        devices = {1: Device(connections["p1"].fileno(), REPLIES[1]),
                   2: Device(raw_tty(pty.split(":", 1)[1]), REPLIES[2])}
        sampler = Sampler(Qmp(path("sample.sock")))
        exchanges = Exchanges(sampler, devices, qmp)
        control = connections["control"]
        control.settimeout(boot_deadline)
        try:
            hello = control.recv(1, socket.MSG_PEEK)
        except (socket.timeout, ConnectionError):
            hello = b""
        if not hello:
            say(f"the guest did not come up within {boot_deadline} s")
            return None
        control.settimeout(600)
        verdict = serve(control, exchanges)
        sampler.stop()
        rate = len(sampler.samples) / max(1e-9, sampler.samples[-1][1] - sampler.samples[0][0])
        say(f"modem control registers read {rate:.0f} times a second")
        qemu.wait(60)
        if verdict is None:
            exchanges.check(False, "the guest ended without its verdict")
            verdict = {}
        for failure in verdict.get("failures", []):
            exchanges.check(False, f"guest: {failure}")
        with open(path("io/status")) as status:
            exchanges.check(status.read().strip() == "0", "the guest's test did not end with 0")
        return exchanges.failures
    finally:
        if qemu.poll() is None:
            qemu.kill()
            qemu.wait()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: host.py DEB STAGE")
    deb, stage = (os.path.abspath(a) for a in sys.argv[1:])
    if os.getuid() != 0:
        skip("building the guest's disk needs root")
    for tool in ("qemu-system-x86_64", "qemu-img", "mmdebstrap", "mke2fs"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed")
    probe = subprocess.run(["qemu-system-x86_64", "-accel", "tcg", "-machine", "none",
                            "-display", "none", "-nodefaults", "-S", "-qmp", "stdio"],
                           input=b'{"execute":"qmp_capabilities"}{"execute":"quit"}',
                           capture_output=True, timeout=60)
    if probe.returncode != 0:
        skip(f"QEMU cannot run here: {probe.stderr.decode(errors='replace').strip()}")

    files = guest_files(deb)
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(os.path.join(stage, "io"))
    shutil.copy(deb, os.path.join(stage, "io", "sample-program.deb"))
    for name in ("guest.py", os.path.join("..", "window_query.py")):
        shutil.copy(os.path.join(HERE, name), os.path.join(stage, "io"))

    # KVM only where the processor offers it and the guest really boots under it.
    # An emulated boot takes about 20 s; now and then one stalls early, with no
    # sign on any console: it gets a second try.
    tries = (["kvm"] if kvm_usable() else []) + ["tcg", "tcg"]
    for accel in tries:
        failures = run_guest(files, stage, accel, 60 if accel == "kvm" else 120)
        if failures is not None:
            break
    else:
        print(f"FAIL: the guest did not boot ({', '.join(tries)})", flush=True)
        sys.exit(1)
    say("done")
    if failures:
        print(f"FAIL: {len(failures)} checks failed", flush=True)
        sys.exit(1)
    shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    main()
