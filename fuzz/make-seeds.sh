#!/usr/bin/env bash
# Writes the seed inputs of every fuzz target into OUT/<target>/ (default
# build/fuzz/seeds): small recordings of both recorder models, profile and play-list
# files, texts, and cards made by mkfs.fat and mtools, cut into the card targets' input
# layout (fuzz/support/CardImage.h). Made here rather than stored, so the repository
# holds no binaries.
# A target without seeds of its own starts from nothing; that is fine for libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/fuzz/seeds}
rm -rf "$out"
mkdir -p "$out"
python3 - "$out" <<'PY'
import os, struct, sys

out = sys.argv[1]

def put(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)

def text_at(buf, at, text):
    raw = text.encode("latin-1")
    end = min(len(buf), at + len(raw))
    buf[at:end] = raw[: end - at]

def block(length, name="R0001.WAV", date="100315123456", firmware="TK6200   V1.23 2010-02-01",
          size=244):
    b = bytearray(size)
    b[0:4] = struct.pack("<I", length)
    text_at(b, 68, "12:34:56")
    text_at(b, 100, "E 013 24.123")
    text_at(b, 132, "N 52 31.456")
    text_at(b, 164, name)
    text_at(b, 180, date)
    text_at(b, 196, firmware)
    return bytes(b)

def wave(payload, samples=64):
    data = payload + bytes((i * 7 + 3) & 0xFF for i in range(samples))
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt "
    head += struct.pack("<IHHIIHH", 16, 1, 1, 384000, 768000, 2, 16)
    return head + b"data" + struct.pack("<I", len(data)) + data

recordings = {
    "tk6200_244": wave(block(244)),
    "tk310_244": wave(block(244, firmware="TK310   V1.05")),
    "short_176": wave(block(176)),
    "short_176_tk6200": wave(block(176, firmware="TK6200   V1.23")),
    "short_176_tk310": wave(block(176, firmware="TK310   V1.05")),
    "long_1023": wave(block(1023) + bytes(1023 - 244)),
    "length_33": wave(block(33, size=65), samples=0),
    "colon_date": wave(block(244, date="100315 12:34:56")),
    "date_only": wave(block(244, date="100315")),
    "no_name": wave(block(244, name="")),
    "plain_wave": wave(b"", samples=400),
    "cut_108": wave(block(244))[:108],
    "text": b"not a recording\n",
}
for target in ("recorder_block_lenient", "recorder_block_strict", "file_info", "clean_file"):
    for name, data in recordings.items():
        put(target, name, data)
# spectrogram_reader: the recordings with two bytes of picture shape and span after them.
for name, data in recordings.items():
    put("spectrogram_reader", name, data + b"\x47\x00")
put("spectrogram_reader", "stereo_24bit", b"RIFF\x00\x00\x00\x00WAVEfmt \x10\x00\x00\x00"
    b"\x01\x00\x02\x00\x00\xdc\x05\x00\x00\x00\x00\x00\x06\x00\x18\x00"
    b"LIST\x03\x00\x00\x00abc\x00data\x00\x10\x00\x00" + bytes(range(256)) * 12 + b"\xff\x03")

# new_name: prefix, suffix and source name (each ended by a backslash and one more byte,
# as the fuzzer's data provider reads strings), then the recording.
for name, data in recordings.items():
    put("new_name", name, b"A-\\x-x\\xREC001.WAV\\x" + data)
put("new_name", "no_dot", b"\\x\\xREC001\\x" + recordings["tk6200_244"])
put("new_name", "two_dots", b"\\x\\xA.B.WAV\\x" + recordings["colon_date"])

for i, raw in enumerate(["100315123456", "100315 12:34:56", "1003151234", "100315", "1003",
                         "1003151234567890", "100315T12:34"]):
    put("recording_date", "date%d" % i, raw.encode())

for i, path in enumerate(["/home/user/REC001.WAV", "REC001", "/x/A.B.WAV", "/x/.hidden",
                          "/recordings/", "C:\\REC\\R1.WAV"]):
    put("suggested_names", "path%d" % i, path.encode())

put("export_rows", "plain", b"\x03" + b"REC1.WAV\\x2010-03-15\\xN 52\\xE 13\\xR1\\xTK6200\\x" * 3)
put("export_rows", "quotes", b"\x02" + b'a,b\\x"q"\\x\r\n\\x,\\x\\x"\\x' * 2 + b"\x01\x00")

def profile(name, sampling=8, pre=0, post=13):
    rec = bytearray(32)
    text_at(rec, 0, name)
    rec[10:14] = b"\x01\x01\x01\x01"
    rec[14] = 0x20
    rec[17], rec[18], rec[19], rec[24], rec[25], rec[28], rec[31] = pre, post, 4, sampling, 1, 2, 3
    return bytes(rec)

empty = profile("")
put("profile_collection", "empty", b"")
put("profile_collection", "one", profile("BATS"))
put("profile_collection", "gap", profile("A") + empty + profile("C", 13, 5, 1))
put("profile_collection", "ten", b"".join(profile("P%d" % i, i, i % 13, 12 - i) for i in range(10)))
put("profile_collection", "odd", profile("X") + b"\x01")
put("single_profile", "one", profile("BATS"))
put("single_profile", "two", profile("A") + profile("B"))
put("single_profile", "unnamed", empty)
for i, rec in enumerate([profile("BATS"), profile("12345678", 3, 5, 13), profile("", 255, 255, 255),
                         b"\xff" * 32]):
    put("profile_record", "rec%d" % i, rec + b"NEWNAME")

def entry(name):
    return name.encode().ljust(16, b"\0")[:16]

put("play_list_file", "three", entry("REC001.WAV") + entry("REC002.WAV") + entry("REC003.WAV"))
put("play_list_file", "gap", entry("A.WAV") + bytes(16) + entry("B.WAV"))
put("play_list_file", "full_entry", b"ABCDEFGHIJKLMNOP" + entry("C.WAV"))
put("play_list_file", "max", b"".join(entry("R%03d.WAV" % i) for i in range(250)))
put("play_list_editing", "adds", b"\x00\x00/x/REC001.WAV\\x\x00\x00REC002.WAV\\x\x01\x02\x01\x03")

# Cards: mkfs.fat images filled by mtools, cut to the regions the card targets take.
import shutil, subprocess, tempfile

HEAD, FAT_HEAD, MOST_DATA = 8192, 4096, 256 * 1024

def cut(image):
    with open(image, "rb") as f:
        raw = f.read()
    reserved = struct.unpack_from("<H", raw, 14)[0]
    fats = raw[16]
    fat_size = struct.unpack_from("<I", raw, 36)[0]
    first_data = (reserved + fats * fat_size) * 512
    out = bytearray(raw[:HEAD])
    for copy in range(2):
        at = (reserved + copy * fat_size) * 512
        out += raw[at:at + FAT_HEAD] if copy < fats else bytes(FAT_HEAD)
    return bytes(out) + raw[first_data:first_data + MOST_DATA].rstrip(b"\0")

def card(name, mkfs_args, steps, kib=34000, edit=None):
    folder = tempfile.mkdtemp()
    try:
        image = os.path.join(folder, "card.img")
        env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="0")
        subprocess.run(["mkfs.fat", "-C", "-F", "32", "-n", "KORVANEL"] + mkfs_args +
                       [image, str(kib)], check=True, stdout=subprocess.DEVNULL)
        for step in steps:
            if step[0] == "file":
                host = os.path.join(folder, "host")
                with open(host, "wb") as f:
                    f.write(step[2])
                subprocess.run(["mcopy", "-i", image, host, "::/" + step[1]], check=True, env=env)
            elif step[0] == "dir":
                subprocess.run(["mmd", "-i", image, "::/" + step[1]], check=True, env=env)
            elif step[0] == "del":
                subprocess.run(["mdel", "-i", image, "::/" + step[1]], check=True, env=env)
        data = bytearray(cut(image))
        if edit:
            edit(data)
        cards[name] = bytes(data)
    finally:
        shutil.rmtree(folder)

def content(n, seed):
    return bytes((i * 7 + seed) & 0xFF for i in range(n))

cards = {}
if shutil.which("mkfs.fat") and shutil.which("mcopy"):
    profile_ini = profile("BATS") + profile("NIGHT", 13, 5, 1)
    card("empty", ["-s", "1"], [])
    card("profile_and_recordings", ["-s", "1"],
         [("file", "PROFILE.INI", profile_ini), ("file", "R0001.WAV", recordings["tk6200_244"]),
          ("file", "R0002.WAV", recordings["long_1023"]), ("file", "NIGHT.LST", entry("R0001.WAV"))])
    card("long_names", ["-s", "1"],
         [("file", "a long file name.wav", content(700, 1)), ("file", "Nacht 2024.lst", b"x" * 16),
          ("file", "profile.ini", profile_ini)])
    # 20 entries: the root runs over into a second cluster.
    card("root_over_two_clusters", ["-s", "1"],
         [("file", "R%04d.WAV" % i, content(100 + i, i)) for i in range(20)] +
         [("file", "PROFILE.INI", profile_ini)])
    card("fragmented", ["-s", "1"],
         [("file", "A.WAV", content(1500, 2)), ("file", "B.WAV", content(1500, 3)),
          ("file", "C.WAV", content(1500, 4)), ("del", "B.WAV"), ("del", "A.WAV"),
          ("file", "D.WAV", content(5000, 5)), ("file", "PROFILE.INI", profile_ini)])
    card("folders", ["-s", "1"],
         [("dir", "DATA"), ("dir", "DATA/NIGHT1"), ("file", "DATA/NIGHT1/R0001.WAV", content(900, 6)),
          ("dir", "Long Folder Name"), ("file", "Long Folder Name/x.txt", b"text"),
          ("file", "PROFILE.INI", profile_ini)])
    card("clusters_of_4_one_fat", ["-s", "4", "-f", "1"],
         [("file", "PROFILE.INI", profile_ini), ("file", "R0001.WAV", content(5000, 7))],
         kib=140000)
    card("hidden_sectors", ["-s", "1", "-h", "63"], [("file", "PROFILE.INI", profile_ini)])
    # FAT mirroring off, the second copy active.
    card("mirroring_off", ["-s", "1"], [("file", "PROFILE.INI", profile_ini)],
         edit=lambda d: struct.pack_into("<H", d, 40, 0x81))
for name, data in cards.items():
    put("card_mount", name, data)
    put("card_readiness", name, data)
    put("card_offload", name, data)
    put("card_tidy", name, data)
    put("card_clean_stage", name + "_profile", data + b"\x01")
    put("card_clean_stage", name, data + b"\x00")
    put("card_copy", name + "_new", data + bytes([0, 40, 0, 1]))
    put("card_copy", name + "_profile", data + bytes([1, 64, 0, 2]))
    put("card_copy", name + "_long", data + bytes([2, 0, 8, 3]))
    put("card_firmware", name, data + bytes([0x34, 0x12, 5, 9]))
    put("card_format", name, data + bytes([0, 0]))
    put("card_format", name + "_profile", data + bytes([2, 7]))
PY
