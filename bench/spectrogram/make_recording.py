#!/usr/bin/env python3
"""Recordings for the spectrogram benchmark, as the TK6200 writes them (44-byte header,
244-byte recorder block at the data chunk's start, 16-bit mono samples at 384 kHz).

make_recording.py OUT SECONDS [--sparse]: a tone sweeping from 20 to 100 kHz over noise;
with --sparse only 1 MiB of samples in every 64 MiB is written and the rest left as holes
(silence), so that a 4 GiB recording costs little disk."""
import math
import random
import struct
import sys

RATE = 384000
out, seconds = sys.argv[1], float(sys.argv[2])
sparse = "--sparse" in sys.argv[3:]

block = bytearray(244)
struct.pack_into("<I", block, 0, 244)
for offset, text in ((164, b"R0001.WAV"), (180, b"100315123456"),
                     (196, b"TK6200   V1.23 2010-02-01")):
    block[offset:offset + len(text)] = text

frames = int(seconds * RATE)
data = 244 + 2 * frames
if data > 0xFFFFFFFF - 36:
    sys.exit("too long for a WAV file")
header = (b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " +
          struct.pack("<IHHIIHH", 16, 1, 1, RATE, 2 * RATE, 2, 16) + b"data" +
          struct.pack("<I", data))

# One second of signal, repeated.
random.seed(1)
second = bytearray()
phase = 0.0
for i in range(RATE):
    f = 20000 + 80000 * (i % 38400) / 38400  # a 100 ms sweep, ten a second
    phase += 2 * math.pi * f / RATE
    v = 0.3 * math.sin(phase) + random.uniform(-0.01, 0.01)
    second += struct.pack("<h", int(v * 32767))
second = bytes(second)

with open(out, "wb") as f:
    f.write(header)
    f.write(block)
    remaining = 2 * frames
    step = 64 << 20
    while remaining > 0:
        piece = min(remaining, step)
        written = min(piece, 1 << 20) if sparse else piece
        done = 0
        while done < written:
            n = min(written - done, len(second))
            f.write(second[:n])
            done += n
        if piece > written:
            f.seek(piece - written, 1)
        remaining -= piece
    f.truncate()
