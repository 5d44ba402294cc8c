#!/usr/bin/env python3
"""An independent GUANO 1.0 reader for the tests, written from the format's public
description (standard library only): walks the RIFF chunks of each WAV file, reads its
"guan" chunk as UTF-8 "Key: value" lines and checks what the format requires. Prints
"key<TAB>value" per field (a line "==> FILE" before each file when given several);
exits 1 with the reason on standard error when a file breaks a rule."""

import re
import struct
import sys

DATETIME = re.compile(
    r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6})?(Z|[+-]\d{2}:\d{2})?$")
WHITESPACE = " \t\r\n\x00\x0b\x0c"


class Invalid(Exception):
    pass


def guano_body(data):
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Invalid("not a RIFF WAVE file")
    riff_size = struct.unpack("<I", data[4:8])[0]
    if riff_size != len(data) - 8:
        raise Invalid("RIFF size %d, file holds %d after it" % (riff_size, len(data) - 8))
    at, bodies = 12, []
    while at + 8 <= len(data):
        chunk_id = data[at:at + 4]
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        if at + 8 + size > len(data):
            raise Invalid("chunk %r runs past the end" % chunk_id)
        if chunk_id == b"guan":
            bodies.append(data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    if at != len(data):
        raise Invalid("%d bytes after the last chunk" % (len(data) - at))
    if len(bodies) != 1:
        raise Invalid("%d guan chunks" % len(bodies))
    return bodies[0]


def parse(body):
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Invalid("not UTF-8: %s" % error)
    fields = []
    for line in text.split("\n"):
        if not line.strip(WHITESPACE):
            continue
        if ":" not in line:
            raise Invalid("line without a colon: %r" % line)
        key, value = line.split(":", 1)
        key, value = key.strip(WHITESPACE), value.strip(WHITESPACE)
        if not key:
            raise Invalid("empty key")
        if "|" in key and ":" in key.split("|", 1)[0]:
            raise Invalid("namespace with a colon: %r" % key)
        fields.append((key, value))
    return fields


def check(fields):
    if not fields or fields[0] != ("GUANO|Version", "1.0"):
        raise Invalid("GUANO|Version: 1.0 is not the first field")
    keys = [key for key, _ in fields]
    if len(set(keys)) != len(keys):
        raise Invalid("a key repeats")
    # The GUANO namespace comes before every other namespace.
    seen_other = False
    for key in keys:
        namespace = key.split("|", 1)[0] if "|" in key else ""
        if namespace == "GUANO" and seen_other:
            raise Invalid("GUANO namespace after another: %r" % key)
        seen_other = seen_other or (namespace not in ("", "GUANO"))
    values = dict(fields)
    if "Timestamp" not in values:
        raise Invalid("no Timestamp")
    stamp = values["Timestamp"]
    if not DATETIME.match(stamp):
        raise Invalid("Timestamp %r is no GUANO date and time" % stamp)
    month, day = int(stamp[5:7]), int(stamp[8:10])
    hour, minute, second = int(stamp[11:13]), int(stamp[14:16]), int(stamp[17:19])
    if not (1 <= month <= 12 and 1 <= day <= 31 and hour < 24 and minute < 60 and second < 61):
        raise Invalid("Timestamp %r out of range" % stamp)
    if "Loc Position" in values:
        parts = values["Loc Position"].split()
        if len(parts) != 2:
            raise Invalid("Loc Position is not two numbers")
        latitude, longitude = float(parts[0]), float(parts[1])
        if abs(latitude) > 90 or abs(longitude) > 180:
            raise Invalid("Loc Position out of range")
    for key in ("Samplerate", "TE"):
        if key in values and not re.match(r"^\d+$", values[key]):
            raise Invalid("%s is not an integer" % key)
    if "Length" in values:
        float(values["Length"])


def main(paths):
    for path in paths:
        if len(paths) > 1:
            print("==> " + path)
        try:
            with open(path, "rb") as handle:
                fields = parse(guano_body(handle.read()))
            check(fields)
        except (Invalid, ValueError) as error:
            sys.stderr.write("%s: %s\n" % (path, error))
            return 1
        for key, value in fields:
            print("%s\t%s" % (key, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
