#!/usr/bin/python3
"""The demo window read by the screen reader Orca, as a blind operator has it:
Orca on a private X server (Xvfb), session bus and accessibility bus, speaking
through speech-dispatcher and espeak-ng to ALSA's null device, keys pressed
with xdotool. What Orca says is read from the SPEECH OUTPUT lines of its debug
file, which a wrapper (orca_line_buffered.py) has it write line by line.

Each step presses keys and waits for Orca to say a text; all run in one Orca
session, in the language given. Exit status 0 means Orca said everything; 77
that Orca cannot run here (the reason is printed).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from window_query import fail, start_session_bus, start_x11, until

HERE = os.path.dirname(os.path.abspath(__file__))

# What the operator hears, by language: the program's own texts, and the role
# names the program's toolkit gives.
TEXTS = {
    "en": {
        "env": {},
        "title": "Sample Program (simulated devices)",
        "transcript": "Transcript - Sample Program",
        "frame": "frame",
        "notification": "notification ",
        "entry": "Command:",
        "button": "Send Command",
        "port1": "Serial Port 1",
        "port2": "Serial Port 2",
        "usual": "Its usual device, ",
        "checked": "checked",
        "text": "text",
        "sent": "Sent: HOME",
        "refused": 'The command holds the character "€"',
        "watch": "Watch - Sample Program",
        "watching": "Watching Q:TEMP on Serial Port 1",
        "started": "Watch started: Q:TEMP every 1.0 s.",
        "failing": "The watch is failing: 3 repeats without a value; the last: no answer within the pause.",
        "recovered": "The watch has recovered: Latest: ",
        "latest": "Latest: ",
        "at": "at",
        "stopped": "Watch stopped.",
        "check": "Check - Sample Program",
        "run_key": "alt+r",
        "offered": "2 commands offered: Down to choose one.",
        "summary": "Step 5 passed. All 5 steps passed.",
    },
    "de": {
        "env": {"LANG": "de_DE.UTF-8", "LANGUAGE": "de"},
        "title": "Sample Program (simulierte Geräte)",
        "transcript": "Protokoll - Sample Program",
        "frame": "Rahmen",
        "notification": "Benachrichtigung ",
        "entry": "Befehl:",
        "button": "Befehl senden",
        "port1": "Schnittstelle 1",
        "port2": "Schnittstelle 2",
        "usual": "Das übliche Gerät, ",
        "checked": "ausgewählt",
        "text": "Text",
        "sent": "Gesendet: HOME",
        "refused": "Der Befehl enthält das Zeichen „€“",
        "watch": "Beobachten - Sample Program",
        "watching": "Beobachtet: Q:TEMP an Schnittstelle 1",
        "started": "Beobachtung gestartet: Q:TEMP alle 1,0 s.",
        "failing": "Die Beobachtung schlägt fehl: 3 Wiederholungen ohne Wert; die letzte: keine Antwort in der Pause.",
        "recovered": "Die Beobachtung geht wieder: Zuletzt: ",
        "latest": "Zuletzt: ",
        "at": "um",
        "stopped": "Beobachtung gestoppt.",
        "check": "Prüfung - Sample Program",
        "run_key": "alt+a",
        "offered": "2 Befehle angeboten: Pfeil nach unten wählt einen.",
        "summary": "Schritt 5 bestanden. Alle 5 Schritte bestanden.",
    },
}

# The steps, in order: a name, the keys (a "type:" entry types its text;
# "focus" gives the program's window the focus, as a window manager does, once
# it is the only one; "main" gives it the focus beside others, "watch" the
# watch's window), and
# the start of what Orca must say after them, or with "re:" a regular
# expression it must match.
STEPS = [
    ("the window, announced as a frame", [], "{title} {frame}"),
    ("the focus in the entry", [], "{entry}"),
    ("I: on port 2: its reply", ["type:I:", "Return"], "{notification}MOTOR-2 v2.1"),
    ("Tab to the button", ["Tab"], "{button}"),
    ("Tab to the checked port", ["Tab"], "{port2}"),
    ("Left to port 1", ["Left"], "{port1}"),
    # Orca 48 ends what it says without a full stop.
    ("Shift+F10: the port's menu, at its ticked entry", ["shift+F10"], r"re:{usual}/dev/\S+ {checked}\.?$"),
    ("Down: the next entry, not ticked", ["Down"], r"re:(?!{usual}).+(?<! {checked}\.)(?<! {checked})$"),
    ("Up: the ticked entry again", ["Up"], r"re:{usual}/dev/\S+ {checked}\.?$"),
    ("Escape: back at the port", ["Escape"], "{port1}"),
    ("Shift+Tab to the button", ["shift+Tab"], "{button}"),
    ("Shift+Tab back to the entry", ["shift+Tab"], "{entry}"),
    ("I: on port 1: its reply", ["Return"], "{notification}THERMO-1 v1.0"),
    ("a command: that it was sent", ["ctrl+a", "type:HOME", "Return"], "{notification}{sent}"),
    ("Tab away from the entry", ["Tab"], "{button}"),
    ("Shift+Tab back to the entry", ["shift+Tab"], "{entry} {text}"),
    ("the entry's whole text", [], "HOME"),
    # A watch: its start, a device that falls silent for a while (the demo's
    # PAUSE, sent from the program's window) told once when it fails and once
    # when it recovers, not each repeat; the latest value on a key; its stop.
    ("Q:TEMP on port 1: its reply", ["ctrl+a", "type:Q:TEMP", "Return"], r"re:{notification}\d+\.\d\d C\.?"),
    ("Ctrl+W: the watch, announced as a frame", ["ctrl+w"], "{watch} {frame}"),
    ("the watch's heading, where its focus starts", [], "{watching}"),
    ("Alt+T: the start confirmed", ["alt+t"], "{notification}{started}"),
    # A key pressed before the program has taken a window's focus goes to the
    # window it had: each change of window waits to be said first.
    ("back in the program's window", ["main"], "{title}"),
    ("PAUSE 5 from the program's window: the failure told", ["ctrl+a", "type:PAUSE 5", "Return"],
     "{notification}{failing}"),
    ("the device answering again: the recovery told", [], "{notification}{recovered}"),
    ("back in the watch", ["watch"], "{watch}"),
    ("Ctrl+L in the watch: the latest value and its time", ["ctrl+l"],
     r"re:{notification}{latest}\S+ C {at} \d\d:\d\d:\d\d\.\d\d\d"),
    ("Alt+T: the stop confirmed", ["alt+t"], "{notification}{stopped}"),
    ("Escape: the watch closed, the window again", ["Escape", "focus"], "{title}"),
    ("Ctrl+T: the transcript, announced as a frame", ["ctrl+t"], "{transcript} {frame}"),
    # The demo's thermometer check offers its commands as one types.
    ("Q in the entry: the commands offered", ["Escape", "focus", "ctrl+a", "type:Q"],
     "{notification}{offered}"),
    ("Down: the offer chosen", ["Down"], "{notification}Q:SET"),
    ("Ctrl+K: the check window, announced as a frame", ["Escape", "ctrl+k"], "{check} {frame}"),
    # Port 1 is chosen, and the check window holds the thermometer's check.
    # Its steps take 0.1 s each, and Orca says only the newest of notifications
    # that come so fast: the last step's outcome, said with the summary.
    ("a check run: its last step's outcome and the summary", ["{run_key}"], "{notification}{summary}"),
    ("Escape: the check window closed, the window again", ["Escape", "focus"], "{title}"),
    # Last: once "€" has been typed, Orca 43 fails on every key event after it
    # (a TypeError in its keyboard handling), and says no more focus changes.
    ("a refusal: its dialog", ["ctrl+a", "type:A", "type:€", "Return"], "{refused}"),
    # With no window manager the closed dialog hands the focus back to nobody.
    # Orca 48 says a window it comes back to by its title alone.
    ("the dialog closed: the window again", ["Return", "focus"], "{title}"),
]

# Generous: a loaded two-core machine may take long to start Orca and the window.
DEADLINE = 60.0


def skip(reason):
    print(f"SKIP: {reason}", flush=True)
    sys.exit(77)


class Speech:
    """What Orca has said, read from its debug file as it grows."""

    MARK = "SPEECH OUTPUT: '"

    def __init__(self, path):
        self.path = path
        self.file = None
        self.rest = ""
        self.said = []

    def poll(self):
        if self.file is None:
            if not os.path.exists(self.path):
                return
            self.file = open(self.path, encoding="utf-8", errors="replace")
        self.rest += self.file.read()
        *lines, self.rest = self.rest.split("\n")
        for line in lines:
            at = line.find(self.MARK)
            if at >= 0:
                # The voice follows the text's closing quote (Orca 48's has
                # nested braces).
                text = re.sub(r"' ?\{.*\}$", "", line[at + len(self.MARK):])
                self.said.append(text[:-1] if text.endswith("'") else text)

    def settle(self, quiet=0.5, longest=15.0):
        """Waits until Orca has caught up: its debug file still for QUIET
        seconds. Keys pressed while it is behind reach the program late, since
        the toolkit holds each key until Orca has seen it, and what the program
        does meanwhile piles up until Orca drops events to catch up."""
        deadline = time.monotonic() + longest
        size, still_since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path) if os.path.exists(self.path) else 0
            if now != size:
                size, still_since = now, time.monotonic()
            elif time.monotonic() - still_since >= quiet:
                return
            time.sleep(0.05)

    def wait_for(self, step, start, since):
        if start.startswith("re:"):
            pattern = re.compile(start[len("re:"):])
            matches = pattern.match
        else:
            matches = lambda text: text.startswith(start)

        def heard():
            self.poll()
            return next((i + 1 for i, text in enumerate(self.said[since:], since)
                         if matches(text)), None)
        deadline = time.monotonic() + DEADLINE
        while time.monotonic() < deadline:
            found = heard()
            if found:
                return found
            time.sleep(0.05)
        fail(f"{step}: Orca did not say {start!r} within {DEADLINE:.0f} s; it said "
             f"{self.said[since:]!r}")


def visible_windows(pid):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                          capture_output=True, text=True, timeout=30).stdout.split()


def press(keys, pid, window):
    for key in keys:
        if key == "focus":
            # Once any dialog is gone.
            until("the program's window alone", lambda: visible_windows(pid) == [window], DEADLINE)
            command = ["xdotool", "windowfocus", "--sync", window]
        elif key == "main":
            command = ["xdotool", "windowfocus", "--sync", window]
        elif key == "watch":
            others = until("the watch's window", lambda: [w for w in visible_windows(pid) if w != window],
                           DEADLINE)
            command = ["xdotool", "windowfocus", "--sync", others[0]]
        elif key.startswith("type:"):
            # A character the keyboard map lacks is typed through a key that
            # xdotool maps to it for the while: slowly, so that the program
            # reads the key before the map is restored.
            text = key[len("type:"):]
            delay = "30" if text.isascii() else "300"
            command = ["xdotool", "type", "--delay", delay, text]
        else:
            command = ["xdotool", "key", key]
        subprocess.run(command, check=True, timeout=30)


def private_home(runtime):
    """A home of its own: Orca's default settings, speech to ALSA's null device."""
    home = os.path.join(runtime, "home")
    config = os.path.join(home, ".config")
    os.makedirs(os.path.join(config, "speech-dispatcher"))
    with open(os.path.join(home, ".asoundrc"), "w") as asoundrc:
        asoundrc.write("pcm.!default { type null }\n")
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as speechd:
        speechd.write('AudioOutputMethod "alsa"\n'
                      'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                      "DefaultModule espeak-ng\n")
    os.environ.update(HOME=home, XDG_CONFIG_HOME=config,
                      XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                      XDG_CACHE_HOME=os.path.join(home, ".cache"),
                      GSETTINGS_BACKEND="memory")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the demo program")
    parser.add_argument("--language", choices=sorted(TEXTS), default="en")
    parser.add_argument("--announcements", action="store_true",
                        help="the program announces each outcome (Qt 6.8), said as it is, "
                             "rather than as a notification")
    args = parser.parse_args()
    texts = dict(TEXTS[args.language])
    if args.announcements:
        texts["notification"] = ""

    for tool in ("/usr/bin/orca", "speech-dispatcher", "Xvfb", "xdotool", "dbus-daemon"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (setup.sh test installs it)")
    if not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_espeak-ng"):
        skip("speech-dispatcher has no espeak-ng module (speech-dispatcher-espeak-ng)")

    wanted = texts["env"].get("LANG", "C.UTF-8").replace("UTF-8", "utf8")
    if wanted not in subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split():
        skip(f"the system has no locale {wanted} (setup.sh test makes de_DE.UTF-8)")

    runtime = tempfile.mkdtemp(prefix="orca-speech-")
    os.environ["XDG_RUNTIME_DIR"] = runtime
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"):
        os.environ.pop(name, None)
    os.environ.update(texts["env"])
    private_home(runtime)
    children = []
    try:
        children.append(start_session_bus(runtime))
        children.append(start_x11())
        # Started here rather than by Orca, so that it ends with the test; Orca
        # would start one of its own that outlives it where it found no socket.
        speechd = subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0"])
        children.append(speechd)

        def speechd_up():
            if speechd.poll() is not None:
                skip(f"speech-dispatcher ended at its start with status {speechd.returncode}")
            return os.path.exists(os.path.join(runtime, "speech-dispatcher", "speechd.sock"))
        until("speech-dispatcher's socket", speechd_up, DEADLINE)
        log = os.path.join(runtime, "orca-debug.out")
        orca = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "orca_line_buffered.py"),
                                 f"--debug-file={log}"])
        children.append(orca)
        speech = Speech(log)

        def orca_up():
            if orca.poll() is not None:
                skip(f"Orca ended at its start with status {orca.returncode}")
            speech.poll()
            return speech.said
        until("Orca to speak at its start", orca_up, DEADLINE)

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([args.program], env=env, stdout=subprocess.DEVNULL)
        children.append(program)
        window = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid), "--name",
             "^Sample Program"], capture_output=True, text=True, timeout=DEADLINE).stdout.split()
        if not window:
            fail("xdotool found no window")
        since = len(speech.said)
        press(["focus"], program.pid, window[0])

        try:
            for step, keys, said in STEPS:
                # As an operator does: a key once the last one has been heard.
                speech.settle()
                press([key.format(**texts) for key in keys], program.pid, window[0])
                values = {key: re.escape(value) for key, value in texts.items()
                          if isinstance(value, str)} if said.startswith("re:") else texts
                since = speech.wait_for(step, said.format(**values), since)
                if program.poll() is not None:
                    fail(f"{step}: the program ended with status {program.returncode}")
                print(f"ok: {step}: {speech.said[since - 1]!r}", flush=True)
        except SystemExit:
            # What Orca did last, to tell why it said nothing.
            with open(log, encoding="utf-8", errors="replace") as debug:
                print("".join(debug.readlines()[-150:]), flush=True)
            raise
    finally:
        for child in reversed(children):
            child.terminate()
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
        shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
