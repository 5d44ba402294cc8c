#!/usr/bin/env python3
"""Writes COUNT recordings of SIZE bytes (a canonical WAV header, a recorder block with a
date and position, then samples) into a folder, spread over two nights and two folders."""
import os
import struct
import sys

folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(os.path.join(folder, "DATA"), exist_ok=True)
samples = bytes((i * 7 + i // 251 + 3) & 0xFF for i in range(1 << 16))
for n in range(count):
    name = "R%05d.WAV" % n
    date = "2405%02d%02d%02d00" % (1 + n // 1000, (20 + n // 60) % 24, n % 60)
    block = bytearray(244)
    block[0:4] = struct.pack("<I", 244)
    for offset, text in ((68, "22:30:00"), (100, "E 013 24.123"), (132, "N 52 31.456"),
                         (164, name), (180, date), (196, "TK6200   V1.23")):
        block[offset:offset + len(text)] = text.encode()
    payload_size = size - 44
    header = (b"RIFF" + struct.pack("<I", 36 + payload_size) + b"WAVEfmt " +
              struct.pack("<IHHIIHH", 16, 1, 1, 384000, 768000, 2, 16) + b"data" +
              struct.pack("<I", payload_size))
    with open(os.path.join(folder, "DATA" if n % 2 else "", name), "wb") as out:
        out.write(header)
        out.write(block)
        left = payload_size - len(block)
        # Each recording differs from the others in its first samples.
        out.write(struct.pack("<I", n))
        left -= 4
        while left > 0:
            piece = samples[: min(left, len(samples))]
            out.write(piece)
            left -= len(piece)
