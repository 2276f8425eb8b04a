#!/usr/bin/env python3
"""Regenerates number_forms.tsv, the pinned golden table of double spellings.

Each row: the double's IEEE bits in hex, Python's repr, the compact-text form
laid out here from repr's shortest digits, and Node's String(x) (ECMAScript
Number::toString). Run from this folder; needs node on PATH.
"""
import random
import struct
import subprocess
import sys


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def shortest(x):
    """Digits and decimal exponent of the first digit, from repr."""
    r = repr(abs(x))
    mant, _, exp = r.partition("e")
    e = int(exp) if exp else 0
    if "." in mant:
        ip, fp = mant.split(".")
    else:
        ip, fp = mant, ""
    digits = (ip + fp).lstrip("0")
    lead_zeros = len(ip + fp) - len((ip + fp).lstrip("0"))
    e10 = len(ip) - 1 - lead_zeros + e
    digits = digits.rstrip("0") or "0"
    return digits, e10


def compact(x):
    sign = "-" if str(x).startswith("-") else ""
    if x == 0:
        return sign + "0.0"
    d, e = shortest(x)
    if e < -5 or e > 15:
        m = d[0] + ("." + d[1:] if len(d) > 1 else "")
        return f"{sign}{m}e{e}"
    if e < 0:
        return sign + "0." + "0" * (-e - 1) + d
    if e + 1 >= len(d):
        return sign + d + "0" * (e + 1 - len(d)) + ".0"
    return sign + d[: e + 1] + "." + d[e + 1 :]


def values():
    vals = [0.0, -0.0, 5e-324, -5e-324, 1e-323, 2.2250738585072009e-308, 2.2250738585072014e-308,
            1.7976931348623157e308, -1.7976931348623157e308, 2.0**53, 2.0**53 + 2, float(2**53 + 1),
            1e300, 1e-300, 0.1, 0.2, 0.3, 1 / 3, 2 / 3, 123456789.125, 720.0, 12.0, 1440.0]
    for p in (-7, -6, -5, 15, 16, 20, 21, 22):
        b = bits(10.0**p)
        vals += [from_bits(b - 1), from_bits(b), from_bits(b + 1), 1.5 * 10.0**p, -(10.0**p)]
    rng = random.Random(20261214)
    for _ in range(300):  # subnormals
        vals.append(from_bits(rng.randrange(1, 1 << 52)))
    for _ in range(1500):  # every exponent
        b = rng.randrange(0, 0x7FF0000000000000)
        vals.append(from_bits(b) * (-1 if rng.random() < 0.3 else 1))
    for _ in range(300):  # short decimals
        vals.append(rng.randrange(-10**6, 10**6) / 10 ** rng.randrange(0, 12))
    return vals


def main():
    vals = values()
    script = "const xs=require('fs').readFileSync(0,'utf8').trim().split('\\n');" \
             "const b=Buffer.alloc(8);for(const h of xs){b.writeBigUInt64LE(BigInt('0x'+h));" \
             "console.log(String(b.readDoubleLE(0)));}"
    hexes = "\n".join(f"{bits(x):016x}" for x in vals)
    node = subprocess.run(["node", "-e", script], input=hexes, capture_output=True, text=True, check=True)
    ecma = node.stdout.split("\n")
    with open("number_forms.tsv", "w") as f:
        f.write("# bits\trepr\tcompact\tecmascript\n")
        for x, e in zip(vals, ecma):
            assert float(compact(x)) == x and float(e) == x
            f.write(f"{bits(x):016x}\t{x!r}\t{compact(x)}\t{e}\n")


if __name__ == "__main__":
    sys.exit(main())
