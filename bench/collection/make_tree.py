#!/usr/bin/env python3
"""Writes a tree of COUNT MIDI files of 2 to 270 KB (about 48 KB on average) in nested folders:
make_tree.py FOLDER COUNT. Each file has a title, a tempo, signatures, a named track per
instrument and note events; the sizes follow a skewed spread as real collections do."""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "support"))
from midi_events import meta, vlq  # noqa: E402


def track(events):
    body = events + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def note(key):
    """A quarter note at 480 ticks a beat: its note on and its note off."""
    return b"\x60\x90%c\x40\x60\x80%c\x00" % (key, key)


def piece(number, size, rng):
    tracks = rng.randint(2, 12)
    first = (meta(3, b"Piece %d" % number) + meta(2, b"(c) Somebody") +
             b"\x00\xff\x51\x03\x07\xa1\x20" + b"\x00\xff\x58\x04\x04\x02\x18\x08" +
             b"\x00\xff\x59\x02\x00\x00")
    names = [meta(3, b"Track %d" % t) + meta(4, b"Instrument %d" % t) for t in range(1, tracks)]
    # The notes fill the instrument tracks evenly up to the size asked for.
    fixed = 14 + len(track(first)) + sum(len(track(n)) for n in names)
    notes = max(0, size - fixed) // len(note(60))
    body = [track(first)]
    for t, name in enumerate(names):
        count = notes // len(names) + (1 if t < notes % len(names) else 0)
        body.append(track(name + b"".join(note(60 + i % 24) for i in range(count))))
    return b"MThd" + struct.pack(">IHHH", 6, 1, tracks, 480) + b"".join(body)


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(27)
    for i in range(count):
        # Skewed toward small files: the mean is near 48 KB, the range 2-270 KB.
        size = int(min(270_000, max(2_000, rng.lognormvariate(10.51, 0.75))))
        where = os.path.join(folder, "%02d" % (i % 50), "%02d" % (i // 50 % 40))
        os.makedirs(where, exist_ok=True)
        with open(os.path.join(where, "piece%06d.mid" % i), "wb") as out:
            out.write(piece(i, size, rng))


if __name__ == "__main__":
    main()
