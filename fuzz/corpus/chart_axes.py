#!/usr/bin/env python3
"""Seeds for the chart axes target, written into the folder given as argv[1]: a type and
switch byte, six axis numbers (a negative NaN meaning absent) and the values of two series."""
import os
import struct
import sys

ABSENT = struct.unpack("<d", struct.pack("<Q", 0xFFF8000000000000))[0]


def seed(kind, switches, axis, values):
    return bytes([kind, switches]) + b"".join(struct.pack("<d", v) for v in list(axis) + list(values))


SEEDS = [
    seed(0, 0x45, [ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, 400], [0, 3, 87, 1, 42, 2]),
    seed(1 | 8, 0x5F, [1, ABSENT, 10, ABSENT, 0, 300], [2, 5, 500, 1, 40, 7]),
    seed(3, 0xC0, [ABSENT, ABSENT, ABSENT, 25, ABSENT, 400], [3, 1, 97, 2, 50, 4]),
    seed(2 | 16, 0x7A, [5, 5, ABSENT, ABSENT, ABSENT, 200], [-30, 50, 12345, -2, 0.37, 9]),
    seed(4, 0xFF, [ABSENT, ABSENT, 1.0000000000000002, 1e-300, 1e-300, 1e308], [1e308, -1e308, 5e-324, 0]),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n, data in enumerate(SEEDS):
        with open(os.path.join(out, "seed%02d" % n), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
