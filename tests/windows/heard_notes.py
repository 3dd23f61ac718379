"""Reads a recording (raw signed 16-bit little-endian stereo, 44100 Hz) of a piece of two short
notes and checks that it holds both, the second GAP seconds after the first, as the piece has
them: a start of the piece that was lost takes the first note with it, or shortens the gap.
Usage: heard_notes.py RECORDING GAP"""

import array
import sys

RATE = 44100
WINDOW = RATE // 100  # 10 ms
TOLERANCE = 0.05  # seconds
# A note begins where the level rises above a tenth of the loudest, after at least this long
# below it.
QUIET_BEFORE = 0.3


def levels(samples):
    """The root-mean-square level of each 10 ms window, both channels together."""
    step = WINDOW * 2
    result = []
    for start in range(0, len(samples) - step + 1, step):
        window = samples[start : start + step]
        result.append((sum(s * s for s in window) / step) ** 0.5)
    return result


def onsets(level):
    loudest = max(level, default=0)
    threshold = loudest / 10
    found = []
    quiet = QUIET_BEFORE * 100  # the recording starts in silence
    for index, value in enumerate(level):
        if value > threshold:
            if quiet >= QUIET_BEFORE * 100:
                found.append(index / 100)
            quiet = 0
        else:
            quiet += 1
    return loudest, found


def main():
    recording, gap = sys.argv[1], float(sys.argv[2])
    samples = array.array("h")
    with open(recording, "rb") as file:
        samples.frombytes(file.read())
    loudest, found = onsets(levels(samples))
    seconds = len(samples) / 2 / RATE
    print(f"recorded {seconds:.2f} s, loudest level {loudest:.0f}, notes at {found}")
    if loudest < 100:
        print("the recording is silent")
        return 1
    if len(found) != 2:
        print(f"heard {len(found)} notes, not the piece's two")
        return 1
    if abs(found[1] - found[0] - gap) > TOLERANCE:
        print(f"the notes are {found[1] - found[0]:.2f} s apart, not {gap:.2f} s")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
