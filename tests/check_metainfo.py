#!/usr/bin/python3
"""Checks the AppStream metadata against the rest of the tree: one release
entry per debian/changelog entry, newest first, with the same version and
date, and every screenshot an image the tree holds (by its file name).

Usage: check_metainfo.py SOURCE_DIR"""

import email.utils
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

source = Path(sys.argv[1])
metainfo = ElementTree.parse(source / "org.example.sample_program.metainfo.xml").getroot()
faults = []

entries = subprocess.run(
    ["dpkg-parsechangelog", "-l", str(source / "debian/changelog"), "--all", "--format", "rfc822"],
    check=True, capture_output=True, text=True).stdout.strip().split("\n\n")
changelog = []
for entry in entries:
    fields = dict(line.split(": ", 1) for line in entry.splitlines() if ": " in line)
    day = email.utils.parsedate_to_datetime(fields["Date"]).date().isoformat()
    changelog.append((fields["Version"], day))
releases = [(release.get("version"), release.get("date"))
            for release in metainfo.iterfind("releases/release")]
if releases != changelog:
    faults.append(f"releases {releases} are not the changelog's entries {changelog}")

screenshots = metainfo.findall("screenshots/screenshot/image")
if not screenshots:
    faults.append("no screenshot")
for image in screenshots:
    name = image.text.rsplit("/", 1)[-1]
    if not (source / name).is_file():
        faults.append(f"the screenshot {image.text} names {name}, which the tree does not hold")

for fault in faults:
    print(f"FAIL: {fault}")
sys.exit(1 if faults else 0)
