#!/usr/bin/env python3
"""Regenerates layout_number_forms.tsv, the pinned spellings of the layout writers' numbers.

Each row: the double's IEEE bits in hex, Python's repr, and the layout form laid out here from
repr's shortest digits: plain with at least one digit after the point when the leading digit's
decimal exponent lies in -5..15, else the digits (a point after the first only when there are
more), "e", the exponent's sign and the exponent without leading zeros. Run from this folder.
"""
import random
import struct


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def shortest(x):
    """repr's digits without leading or trailing zeros, and the decimal exponent of the first."""
    mant, _, exp = repr(abs(x)).partition("e")
    ip, _, fp = mant.partition(".")
    raw = ip + fp
    digits = raw.lstrip("0")
    e10 = len(ip) - 1 - (len(raw) - len(digits)) + (int(exp) if exp else 0)
    return digits.rstrip("0") or "0", e10


def layout(x):
    sign = "-" if str(x).startswith("-") else ""
    if x == 0:
        return sign + "0.0"
    digits, e10 = shortest(x)
    if -5 <= e10 <= 15:
        if e10 < 0:
            return sign + "0." + "0" * (-e10 - 1) + digits
        whole, frac = digits[: e10 + 1].ljust(e10 + 1, "0"), digits[e10 + 1:]
        return sign + whole + "." + (frac or "0")
    mant = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    return sign + mant + "e" + ("+" if e10 > 0 else "-") + str(abs(e10))


def cases():
    named = [0.0, -0.0, 5e-324, -5e-324, 1e-323, 2.225073858507201e-308, 2.2250738585072014e-308,
             1.7976931348623157e308, -1.7976931348623157e308, 1e300, 1e-300, 816.0, 0.25, 20.0,
             1e-5, 9.999999999999999e-6, 1.0000000000000002e-5, 1e-6, 9.99999e-6, 1.5e-6,
             1e15, 999999999999999.9, 1e16, 9999999999999998.0, 1.0000000000000002e16, 2.5e20,
             float(2 ** 53), float(2 ** 53 + 1), float(2 ** 53 + 2), -float(2 ** 53 + 1), 0.1, 1 / 3,
             123456.789, -0.000012345, 4294967296.0, 18446744073709551616.0]
    rng = random.Random(64)
    generated = []
    while len(generated) < 1500:
        b = rng.getrandbits(64)
        x = struct.unpack("<d", struct.pack("<Q", b))[0]
        if x == x and abs(x) != float("inf"):
            generated.append(x)
    for _ in range(1500):
        generated.append(rng.uniform(-1, 1) * 10 ** rng.randint(-9, 19))
    return named + generated


def main():
    with open("layout_number_forms.tsv", "w") as f:
        f.write("# bits\trepr\tlayout\n")
        for x in cases():
            f.write("%016x\t%r\t%s\n" % (bits(x), x, layout(x)))


if __name__ == "__main__":
    main()
