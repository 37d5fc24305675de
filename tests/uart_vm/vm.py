"""The host's side of the virtual-machine tests: the guest's cached disk, its
boot under QEMU with a control line to the guest's test, QEMU's machine
protocol, and a device on the far end of a line.

The guest's disk (this machine's Debian release with the package's dependencies and the tests'
tools), kernel and initrd are cached in $SAMPLE_PROGRAM_VM_CACHE
(/var/cache/sample-program-vm by default), keyed on what goes into them; each
run writes to an overlay of its own.
"""

import contextlib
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
# What the guests need beyond the package's own dependencies.
GUEST_TOOLS = ["linux-image-amd64", "kmod", "udev", "xvfb", "xdotool", "python3-pyatspi",
               "at-spi2-core", "dbus-daemon", "passwd"]
USER_HOOK = 'chroot "$1" useradd --create-home --groups dialout tester'
INIT_HOOK = 'install -m 755 "{init}" "$1/sbin/guest-init"'

START = time.monotonic()


def say(message):
    print(f"[{time.monotonic() - START:6.1f} s] {message}", flush=True)


def skip(why):
    print(f"SKIP: {why}", flush=True)
    sys.exit(77)


def require_qemu():
    """Skips, with its reason, where the guest cannot be built or run."""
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


def apt_sources():
    for path in ("/etc/apt/sources.list.d/debian.sources", "/etc/apt/sources.list"):
        if os.access(path, os.R_OK):
            return path
    skip("no Debian sources in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list")


def release():
    """This machine's Debian release by its code name, the guest's too: the
    package built here depends on this release's libraries."""
    with open("/etc/os-release") as lines:
        for line in lines:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    skip("this machine does not say its Debian release")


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
                    release(), root, sources], check=True)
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


def stage_share(deb, stage, guest):
    """A fresh stage with the share the guest mounts: the package, `guest` as
    its guest.py, and the guests' helpers."""
    shutil.rmtree(stage, ignore_errors=True)
    io = os.path.join(stage, "io")
    os.makedirs(io)
    shutil.copy(deb, os.path.join(io, "sample-program.deb"))
    shutil.copy(guest, os.path.join(io, "guest.py"))
    for name in ("vm_guest.py", os.path.join("..", "window_query.py")):
        shutil.copy(os.path.join(HERE, name), io)
    return io


def prepared(guest):
    """From the command line's DEB and STAGE: the stage, the guest's files and
    the share, staged with `guest` as its guest.py; skips where QEMU cannot run."""
    if len(sys.argv) != 3:
        sys.exit("usage: host.py DEB STAGE")
    deb, stage = (os.path.abspath(a) for a in sys.argv[1:])
    require_qemu()
    files = guest_files(deb)
    return stage, files, stage_share(deb, stage, guest)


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
        self.events = []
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
            self.events.append(answer)

    def register(self, address):
        text = self.call("human-monitor-command", **{"command-line": f"i /b {address:#x}"})
        return int(text.rsplit("=", 1)[1], 16)


class Device:
    """The far end of one line: records what arrives (and, with the wall
    clock, when its first byte came), answers the queries it knows. An answer
    may be a callable, run with the device on its own thread instead."""

    def __init__(self, fd, replies):
        self.fd = fd
        self.replies = replies
        self.lock = threading.Lock()
        self.received = b""
        self.first_byte_at = None
        self.first_byte_wall = None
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
                    self.first_byte_wall = time.time()
                self.received += chunk
                answer = None
                if self.received.endswith(b"\r\n"):
                    answer = self.replies.get(self.received.rsplit(b"\r\n", 2)[-2])
            if callable(answer):
                threading.Thread(target=answer, args=(self,), daemon=True).start()
            elif answer:
                self.write(answer)

    def write(self, data):
        try:
            os.write(self.fd, data)
        except OSError:
            pass

    def take(self):
        with self.lock:
            taken = self.received, self.first_byte_at
            self.received, self.first_byte_at, self.first_byte_wall = b"", None, None
            return taken


def raw_tty(path_or_fd):
    fd = os.open(path_or_fd, os.O_RDWR | os.O_NOCTTY) if isinstance(path_or_fd, str) else path_or_fd
    tty.setraw(fd)
    return fd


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


def accelerators():
    """KVM only where the processor offers it and the guest really boots under
    it. An emulated boot takes about 20 s; now and then one stalls early, with
    no sign on any console: it gets a second try."""
    return (["kvm"] if kvm_usable() else []) + ["tcg", "tcg"]


class Guest:
    """One boot of the guest: `machine` adds QEMU's arguments for the test's
    lines, `listen` names unix sockets made here for them to connect to
    (NAME.sock in the stage). After up(), `connections` holds those, `control`
    the guest test's control line, and qmp() opens the machine protocol."""

    def __init__(self, files, stage, accel, machine, listen=()):
        self.stage = stage
        self.files = files
        self.accel = accel
        self.machine = machine
        self.listen = ["control", *listen]
        self.qemu = None
        self.connections = {}

    def path(self, name):
        return os.path.join(self.stage, name)

    def qmp(self, name="qmp"):
        return Qmp(self.path(f"{name}.sock"))

    def up(self, boot_deadline):
        """Boots; whether the guest's test said hello within `boot_deadline` s."""
        disk, kernel, initrd = self.files
        overlay = self.path("overlay.qcow2")
        if os.path.exists(overlay):
            os.remove(overlay)
        subprocess.run(["qemu-img", "create", "-q", "-f", "qcow2", "-F", "raw", "-b", disk, overlay],
                       check=True)
        for name in os.listdir(self.stage):
            if name.endswith(".sock"):
                os.remove(self.path(name))
        if os.path.lexists(self.path("io/status")):
            os.remove(self.path("io/status"))
        listeners = {}
        for name in self.listen:
            listeners[name] = socket.socket(socket.AF_UNIX)
            listeners[name].bind(self.path(f"{name}.sock"))
            listeners[name].listen(1)
        cpu = ["-accel", "kvm", "-cpu", "host"] if self.accel == "kvm" else \
              ["-accel", "tcg,thread=multi", "-cpu", "max"]
        # No display and the guest's console on a virtio port: nothing but the
        # program writes to the test's lines.
        command = ["qemu-system-x86_64", *cpu, "-m", "1536", "-smp", "2",
                   "-nodefaults", "-no-user-config", "-display", "none",
                   "-kernel", kernel, "-initrd", initrd,
                   "-append", "root=/dev/vda rw console=tty0 quiet init=/sbin/guest-init",
                   "-drive", f"file={overlay},if=virtio,format=qcow2,cache=unsafe",
                   "-virtfs", f"local,path={self.path('io')},mount_tag=io,security_model=none",
                   "-device", "virtio-serial-pci",
                   "-chardev", "stdio,id=con,signal=off", "-device", "virtconsole,chardev=con",
                   "-chardev", f"socket,id=control,path={self.path('control.sock')}",
                   "-device", "virtserialport,chardev=control,name=control",
                   "-qmp", f"unix:{self.path('qmp.sock')},server=on,wait=off",
                   *self.machine]
        say(f"booting the guest ({self.accel})")
        self.qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)

        def relay():
            for line in self.qemu.stdout:
                print("guest: " + line.decode("utf-8", "replace").rstrip("\r\n"), flush=True)

        threading.Thread(target=relay, daemon=True).start()
        for name, listener in listeners.items():
            listener.settimeout(30)
            self.connections[name], _ = listener.accept()
        self.control = self.connections.pop("control")
        self.control.settimeout(boot_deadline)
        try:
            hello = self.control.recv(1, socket.MSG_PEEK)
        except (socket.timeout, ConnectionError):
            hello = b""
        if not hello:
            say(f"the guest did not come up within {boot_deadline} s")
            return False
        self.control.settimeout(600)
        return True

    def serve(self, handler):
        """Answers guest.py's requests with handler's methods of their names
        until it says it is done; gives its verdict, None if it never did."""
        lines = self.control.makefile("rwb")
        for line in lines:
            request = json.loads(line)
            op = request.pop("op")
            if op == "done":
                return request
            if op == "hello":
                say("the guest is up")
                answer = {}
            else:
                answer = getattr(handler, op)(**request)
            lines.write(json.dumps(answer).encode() + b"\n")
            lines.flush()
        return None

    def status(self):
        """The guest's test's own exit status, once it wrote it. The guest
        powers off then; one with USB devices may not, and is ended here."""
        path = self.path("io/status")
        deadline = time.monotonic() + 60
        written = None
        while self.qemu.poll() is None and time.monotonic() < deadline:
            if written is None and os.path.exists(path):
                written = time.monotonic()
            if written is not None and time.monotonic() > written + 5:
                break
            time.sleep(0.1)
        if not os.path.exists(path):
            return None
        with open(path) as status:
            return status.read().strip()

    def down(self):
        if self.qemu and self.qemu.poll() is None:
            self.qemu.kill()
            self.qemu.wait()


@contextlib.contextmanager
def booted(files, stage, machine, listen=()):
    """The guest, booted with the first accelerator that brings it up."""
    tries = accelerators()
    for accel in tries:
        guest = Guest(files, stage, accel, machine, listen)
        try:
            if guest.up(60 if accel == "kvm" else 120):
                yield guest
                return
        finally:
            guest.down()
    print(f"FAIL: the guest did not boot ({', '.join(tries)})", flush=True)
    sys.exit(1)
