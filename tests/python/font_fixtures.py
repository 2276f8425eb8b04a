#!/usr/bin/env python3
"""Small font faces built with fontTools for the font store's tests, its fuzz seeds and the
Python registration tests, and the outlines fontTools draws for DejaVu Sans and for the CFF face,
which the C++ outline tests compare with ours. Nothing binary is committed: run as a script,
it writes every face and outline listing into the folder given as its last argument (only the
faces with --faces)."""
import io
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def use_project_python():
    """Runs this script again under the project's virtual environment, once, when it has one."""
    venv_python = os.path.join(ROOT, ".venv", "bin", "python")
    if os.environ.get("QMD_FONT_FIXTURES_IN_VENV") != "1" and os.path.exists(venv_python):
        os.environ["QMD_FONT_FIXTURES_IN_VENV"] = "1"
        os.execv(venv_python, [venv_python, os.path.abspath(__file__), *sys.argv[1:]])


def _glyf_font(cmap, glyphs, units_per_em=1000, symbol=False, advance=600):
    """A TrueType face whose glyphs are {name: [contour, ...]} (each contour a list of on-curve
    points), with .notdef and space added, mapped by cmap {code point: name}; every glyph
    advances by `advance` units."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    order = [".notdef", "space", *glyphs]
    fb = FontBuilder(units_per_em, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", **({} if symbol else cmap)})
    drawn = {}
    for name in order:
        pen = TTGlyphPen(None)
        for contour in glyphs.get(name, [[(50, 0), (50, 700), (450, 700), (450, 0)]] if name == ".notdef" else []):
            pen.moveTo(contour[0])
            for point in contour[1:]:
                pen.lineTo(point)
            pen.closePath()
        drawn[name] = pen.glyph()
    fb.setupGlyf(drawn)
    fb.setupHorizontalMetrics({name: (advance, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if symbol:
        from fontTools.ttLib.tables._c_m_a_p import cmap_format_4
        sub = cmap_format_4(4)
        sub.platformID, sub.platEncID, sub.language = 3, 0, 0
        sub.cmap = dict(cmap)
        fb.font["cmap"].tables = [sub]
    return _save(fb.font)


def _save(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def _tables(data):
    """The raw tables of a face, in directory order."""
    from fontTools.ttLib import TTFont
    font = TTFont(io.BytesIO(data), lazy=True)
    return {tag: font.reader[tag] for tag in font.reader.keys()}


def sfnt(tables, version=b"\x00\x01\x00\x00", base=0):
    """A table directory and its tables, laid out from offset `base` of the file."""
    count = len(tables)
    header = version + struct.pack(">HHHH", count, 16, 0, 0)
    records, body = b"", b""
    offset = base + 12 + 16 * count
    for tag, data in sorted(tables.items()):
        records += struct.pack(">4sIII", tag.encode("latin-1"), 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return header + records + body


def _without(data, *tags):
    return sfnt({t: d for t, d in _tables(data).items() if t not in tags})


def _with_head(data, edit):
    tables = _tables(data)
    tables["head"] = edit(tables["head"])
    return sfnt(tables)


SQUARE = [[(100, 0), (100, 1000), (900, 1000), (900, 0)]]
TRIANGLE = [[(0, 0), (500, 700), (1000, 0)]]


def face_a():
    """A and space; A is one contour with a point at 1000 units."""
    return _glyf_font({0x41: "A"}, {"A": SQUARE})


def face_b():
    """B and space."""
    return _glyf_font({0x42: "B"}, {"B": TRIANGLE})


def _box(width, height):
    return [[(0, 0), (0, height), (width, height), (width, 0)]]


def rect_face():
    """Filled rectangles whose pixels the painting tests predict: 1000 units per em, every glyph
    advancing a full em; a is half an em wide and an em tall, b half an em wide and half tall,
    and the no-break space draws the space."""
    return _glyf_font({0x61: "a", 0x62: "b", 0xA0: "space"}, {"a": _box(500, 1000), "b": _box(500, 500)},
                      advance=1000)


def rect_face_x():
    """A second rectangle face, covering none of rect_face's letters: 2000 units per em, x half
    an em wide and half tall, advancing a full em."""
    return _glyf_font({0x78: "x"}, {"x": _box(1000, 1000)}, units_per_em=2000, advance=2000)


# Han characters of the square Han face: three of the unified block and one beyond U+FFFF.
HAN_SQUARES = (0x4E00, 0x4E2D, 0x6587, 0x20000)


def latin_squares_face():
    """Squares for the ASCII letters and digits only, each 600 units of 1000 wide."""
    letters = [*range(0x41, 0x5B), *range(0x61, 0x7B), *range(0x30, 0x3A)]
    return _glyf_font({c: f"u{c:04X}" for c in letters}, {f"u{c:04X}": SQUARE for c in letters})


def han_squares_face():
    """Squares for HAN_SQUARES only, each a full em wide."""
    return _glyf_font({c: f"u{c:04X}" for c in HAN_SQUARES}, {f"u{c:04X}": SQUARE for c in HAN_SQUARES},
                      advance=1000)


def many_points_face(glyphs=130, points=60000):
    """A small file whose glyphs are huge outlines, as a hostile face may hold: `glyphs` simple
    glyphs after .notdef and space, each one contour of `points` points all at the origin,
    which flag repeats and empty coordinates make about 500 bytes each."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables._g_l_y_f import Glyph

    on_curve_same_xy_repeat = 0x01 | 0x10 | 0x20 | 0x08
    flags = b""
    left = points
    while left:
        run = min(left, 256)
        flags += bytes([on_curve_same_xy_repeat, run - 1])
        left -= run
    data = struct.pack(">hhhhhHH", 1, 0, 0, 0, 0, points - 1, 0) + flags
    order = [".notdef", "space"] + [f"g{i}" for i in range(glyphs)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space"})
    drawn = {".notdef": Glyph(), "space": Glyph(), **{name: Glyph(data) for name in order[2:]}}
    # Set up by hand: the builder would expand every glyph to check it.
    fb.font["loca"] = newTable("loca")
    fb.font["glyf"] = newTable("glyf")
    fb.font["glyf"].glyphs = drawn
    fb.font["glyf"].glyphOrder = order
    fb.setupHorizontalMetrics({name: (600, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.font.recalcBBoxes = False  # the raw glyphs stay as written
    fb.font["maxp"].maxPoints = points
    return _save(fb.font)


def symbol_face():
    """A Windows symbol map only: U+F041 and U+F141."""
    return _glyf_font({0xF041: "A", 0xF141: "B"}, {"A": SQUARE, "B": TRIANGLE}, symbol=True)


def cff_face():
    """A CFF face whose glyphs are cubic curves."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen

    order = [".notdef", "space", "O", "S"]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x4F: "O", 0x53: "S"})
    strings = {}
    for name in order:
        pen = T2CharStringPen(600, None)
        if name == ".notdef":
            pen.moveTo((50, 0)); pen.lineTo((50, 700)); pen.lineTo((450, 700)); pen.lineTo((450, 0)); pen.closePath()
        elif name == "O":
            pen.moveTo((300, 0)); pen.curveTo((450, 0), (550, 150), (550, 350))
            pen.curveTo((550, 550), (450, 700), (300, 700)); pen.curveTo((150, 700), (50, 550), (50, 350))
            pen.curveTo((50, 150), (150, 0), (300, 0)); pen.closePath()
            pen.moveTo((300, 100)); pen.lineTo((200, 350)); pen.lineTo((300, 600)); pen.lineTo((400, 350)); pen.closePath()
        elif name == "S":
            pen.moveTo((100, 50)); pen.curveTo((300, -50), (500, 100), (400, 300))
            pen.curveTo((300, 450), (100, 500), (250, 650)); pen.lineTo((450, 650)); pen.lineTo((100, 50)); pen.closePath()
        strings[name] = pen.getCharString()
    fb.setupCFF("Fixture-Regular", {"FullName": "Fixture"}, strings, {})
    fb.setupHorizontalMetrics({name: (600, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    return _save(fb.font)


def collection(data):
    """A font collection ("ttcf") holding one valid face."""
    return b"ttcf" + struct.pack(">HHII", 1, 0, 1, 16) + sfnt(_tables(data), base=16)


def fixtures():
    """File name to bytes of every face the tests use."""
    a = face_a()
    return {
        "face_a.ttf": a,
        "face_b.ttf": face_b(),
        "symbol.ttf": symbol_face(),
        "cff.otf": cff_face(),
        "rects.ttf": rect_face(),
        "rects_x.ttf": rect_face_x(),
        "latin_squares.ttf": latin_squares_face(),
        "han_squares.ttf": han_squares_face(),
        "many_points.ttf": many_points_face(),
        "short_head.ttf": _with_head(a, lambda head: head[:53]),
        "upem_zero.ttf": _with_head(a, lambda head: head[:18] + b"\0\0" + head[20:]),
        "no_os2.ttf": _without(a, "OS/2"),
        "no_hhea_no_os2.ttf": _without(a, "hhea", "OS/2"),
        "no_head_no_os2.ttf": _without(a, "head", "OS/2"),
        "bitmap_only.ttf": _without(a, "glyf", "loca"),
        "no_maxp.ttf": _without(a, "maxp"),
        "collection.ttc": collection(a),
    }


def outline_listing(path):
    """One line per glyph, in glyph order: its contours as fontTools draws them, each quadratic
    spline cut into single quadratic segments (implied on-curve points made explicit), as
    "M x y", "L x y", "Q cx cy x y", "C c1x c1y c2x c2y x y" and "Z", space-separated."""
    from fontTools.pens.basePen import BasePen
    from fontTools.ttLib import TTFont

    class Recorder(BasePen):
        def __init__(self, glyphset):
            super().__init__(glyphset)
            self.out = []

        def _moveTo(self, p):
            self.out.append(f"M {p[0]!r} {p[1]!r}")

        def _lineTo(self, p):
            self.out.append(f"L {p[0]!r} {p[1]!r}")

        def _qCurveToOne(self, c, p):
            self.out.append(f"Q {c[0]!r} {c[1]!r} {p[0]!r} {p[1]!r}")

        def _curveToOne(self, c1, c2, p):
            self.out.append(f"C {c1[0]!r} {c1[1]!r} {c2[0]!r} {c2[1]!r} {p[0]!r} {p[1]!r}")

        def _closePath(self):
            self.out.append("Z")

        def _endPath(self):
            self.out.append("Z")

    font = TTFont(path)
    glyphset = font.getGlyphSet()
    lines = []
    for name in font.getGlyphOrder():
        pen = Recorder(glyphset)
        glyphset[name].draw(pen)
        lines.append(" ".join(pen.out))
    return "\n".join(lines) + "\n"


def main(folder, faces_only=False):
    os.makedirs(folder, exist_ok=True)
    for name, data in fixtures().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    if faces_only:
        return
    with open(os.path.join(folder, "cff.outlines"), "w") as f:
        f.write(outline_listing(os.path.join(folder, "cff.otf")))
    if os.path.exists(DEJAVU_SANS):
        with open(os.path.join(folder, "dejavu_sans.outlines"), "w") as f:
            f.write(outline_listing(DEJAVU_SANS))
        # The horizontal metrics' advance of A, which shaping "AV" without kerning must keep.
        from fontTools.ttLib import TTFont
        font = TTFont(DEJAVU_SANS)
        with open(os.path.join(folder, "dejavu_sans.advance_A"), "w") as f:
            f.write(f"{font['hmtx'][font.getBestCmap()[0x41]][0]}\n")


if __name__ == "__main__":
    use_project_python()
    main(sys.argv[-1], faces_only="--faces" in sys.argv[1:-1])
