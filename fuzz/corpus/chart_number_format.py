#!/usr/bin/env python3
"""Seeds for the chart number-format target, written into the folder given as argv[1]: each
is 8 bytes of a double followed by a format code."""
import os
import struct
import sys

SEEDS = [
    (-5.0, "0;(0)"), (0.0, '0;-0;"-"'), (1234567.891, "#,##0.00"), (0.1234, "0.0%"),
    (3.14159, "[Red]0.00"), (-2.0, "[Blue]0;[Red]-0"), (1234.5, "[$€-407]#,##0.00"),
    (1.25, "0.0#"), (1.5, "0.??"), (1234.5678, "General"), (3.0, '0 "kg"'), (1.0, "m/d/yyyy"),
    (1.0, "0.00E+00"), (1.5, "0.000000000000"), (1e308, "#,##0.00%"), (5.0, "000"),
    (0.5, "#.##"), (1234.0, '0"-"00'), (7.0, "\\$0_)*x"), (float("nan"), "0"), (2.5, "[Color10]0;;"),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n, (value, code) in enumerate(SEEDS):
        with open(os.path.join(out, "seed%02d" % n), "wb") as f:
            f.write(struct.pack("<d", value) + code.encode("utf-8"))


if __name__ == "__main__":
    main()
