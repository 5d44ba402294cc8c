#!/usr/bin/env python3
"""Writes the benchmark's inputs: one large recording, and a folder of many small files
(recordings of both recorder models, plain WAV files, text files)."""
import os
import struct
import sys


def block(name, firmware, length=244):
    b = bytearray(244)
    struct.pack_into("<I", b, 0, length)
    for offset, text in ((68, "12:34:56"), (100, "E 013 24.123"), (132, "N 52 31.456"),
                         (164, name), (180, "100315123456"), (196, firmware)):
        b[offset:offset + len(text)] = text.encode()
    return bytes(b)


def header(data_size):
    return (b"RIFF" + struct.pack("<I", 36 + data_size) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 384000, 768000, 2, 16) + b"data" +
            struct.pack("<I", data_size))


def large(path, sample_bytes):
    with open(path, "wb") as f:
        f.write(header(244 + sample_bytes))
        f.write(block("R0001.WAV", "TK6200   V1.23"))
        chunk = os.urandom(1 << 20)
        left = sample_bytes
        while left > 0:
            n = min(left, len(chunk))
            f.write(chunk[:n])
            left -= n


def folder(path, count):
    os.makedirs(path, exist_ok=True)
    samples = os.urandom(4096)
    for i in range(count):
        kind = i % 10
        name = os.path.join(path, "F%05d.%s" % (i, "TXT" if kind == 9 else "WAV"))
        with open(name, "wb") as f:
            if kind < 6:
                f.write(header(244 + len(samples)) + block("R%05d.WAV" % i, "TK6200   V1.23"))
            elif kind < 7:
                f.write(header(244 + len(samples)) + block("T%05d.WAV" % i, "TK310   V1.05"))
            elif kind < 9:
                f.write(header(len(samples)))
            else:
                f.write(b"field notes\n" * 40)
                continue
            f.write(samples)


if __name__ == "__main__":
    what, path, amount = sys.argv[1], sys.argv[2], int(sys.argv[3])
    large(path, amount) if what == "large" else folder(path, amount)
