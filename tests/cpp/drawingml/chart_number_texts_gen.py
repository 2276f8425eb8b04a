#!/usr/bin/env python3
"""Writes chart_number_texts.inc: doubles with their general and percent texts.

The texts come from the exact binary value of each double through Python's decimal, rounded
ROUND_HALF_EVEN, so the pinned table checks the chart number rules without sharing their code.
Run it from anywhere; it rewrites the table beside itself.
"""
import math
import random
import struct
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP, getcontext
from pathlib import Path

getcontext().prec = 800


def printed(magnitude: float, decimals: int) -> str:
    q = Decimal(magnitude).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_EVEN)
    return format(q, "f")


def general(value: float) -> str:
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "-inf" if value < 0 else "inf"
    magnitude = abs(value)
    decimals = 0 if magnitude >= 100 or abs(value - float(math.trunc(value))) < 0.01 else 1
    return ("-" if value < 0 else "") + printed(magnitude, decimals)


def percent(ratio: float) -> str:
    p = ratio * 100
    if math.isfinite(p):
        whole = float(Decimal(p).quantize(Decimal(1), rounding=ROUND_HALF_UP))
        if abs(p - whole) < 1e-6:
            p = whole
    return general(p) + "%"


def values():
    rng = random.Random(20261215)
    out = [0.0, -0.0, 5e-324, -5e-324, 1.7976931348623157e308, -1.7976931348623157e308,
           0.25, 0.35, 2.5, 150.5, 99.95, 100.0, 99.99999, 0.005, 0.015, 1e-6, 1e22, 2.0 ** 63]
    for _ in range(700):  # short decimals of every sign, many of them decimal ties
        out.append(rng.randrange(-2000000, 2000000) / rng.choice([10, 100, 1000, 10000, 20, 200]))
    for _ in range(500):  # every binade
        out.append(math.ldexp(rng.random() + 0.5, rng.randrange(-80, 80)) * rng.choice([1, -1]))
    for _ in range(150):  # arbitrary bit patterns
        x = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
        if math.isfinite(x):
            out.append(x)
    for _ in range(300):  # ratios for percentages
        out.append(rng.randrange(0, 100000) / rng.choice([3, 7, 1000, 100000, 99999]))
    for _ in range(300):  # near whole numbers
        out.append(rng.randrange(-500, 500) + rng.choice([1, -1]) * rng.random() * 0.02)
    return out


def main():
    rows = []
    for x in values():
        bits = struct.unpack("<Q", struct.pack("<d", x))[0]
        rows.append('{0x%016xull, "%s", "%s"},' % (bits, general(x), percent(x)))
    target = Path(__file__).resolve().parent / "chart_number_texts.inc"
    target.write_text("// Written by chart_number_texts_gen.py; do not edit.\n" + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
