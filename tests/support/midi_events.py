"""The pieces of a MIDI file that the tests and the benchmarks build theirs from."""


def vlq(n):
    """n as a variable-length quantity: seven bits a byte, the last byte's high bit clear."""
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def meta(kind, data):
    """A meta event of type kind holding data, at no time after the event before it."""
    return b"\x00\xff" + bytes([kind]) + vlq(len(data)) + data
