"""Text and glyph-run primitives rendered by render_png with faces from register_font: each one's
ink lies inside its text extent box and nowhere else, a family without a chain fails the page, and
the bytes are the same twice and in a fresh process."""
import io
import json
import os
import subprocess
import sys

import pytest

import _quillmere_docx as qd
import font_fixtures
from conftest import MINIMAL_DOCUMENT, package

pytestmark = pytest.mark.skipif(not hasattr(qd.Document, "render_png"), reason="the page pipeline is not built")

RECTS = font_fixtures.rect_face()  # a: 0.5 em wide and 1 em tall, b: half as tall; advance 1 em
RECTS_X = font_fixtures.rect_face_x()  # x only: 0.25 em square at 2000 units per em
DEJAVU = font_fixtures.DEJAVU_SANS


def text(t, x, baseline, font, width, **more):
    return {"kind": "text", "text": t, "x": x, "baselineY": baseline, "width": width, "font": font,
            "color": "#000", **more}


def glyph_run(font_id, size, glyphs, **more):
    return {"kind": "glyphRun", "fontId": font_id, "size": size, "color": "#000", "text": "",
            "glyphs": [{"id": g, "x": x, "y": y, "cluster": 0, "advance": advance} for g, x, y, advance in glyphs],
            **more}


def extent(x, baseline, width, size):
    """The text extent box as pixel bounds [x0, x1) x [y0, y1)."""
    return (x, baseline - 0.8 * size, x + width, baseline + 0.4 * size)


# Primitives with their extent boxes (turned with the text for the rotated one); each box must
# hold ink, and nothing outside them may. Glyphs a em tall would rise past the box, which is
# 0.8 em above the baseline: these use b and x.
PRIMITIVES = [
    (text("bbxb", 10, 30, "10px Rects", 40), extent(10, 30, 40, 10)),
    (text("bxb", 70, 30, "bold 20px 'Rects', serif", 60, letterSpacing=1), extent(70, 30, 60, 20)),
    (text("bb", 150, 40, "italic 10px Rects", 20, rotationDeg=90), (154, 28, 166, 48)),
    (text("b b", 10, 80, "10px Rects", 30, rtl=True, wordSpacing=3, horizontalScale=50), extent(10, 80, 30, 10)),
    (glyph_run(0, 10, [(3, 60, 80, 10), (3, 70, 80, 10)]), extent(60, 80, 20, 10)),
    (text("..........", 100, 80, "10px Rects", 40, leaderGlyphs={"glyph": "b", "count": 8, "advance": 5, "size": 8}),
     extent(100, 80, 40, 10)),
]


def document_with_fonts(dejavu=False):
    document = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
    assert document.register_font("Rects", RECTS) == 0
    document.register_font("Rects", RECTS_X)
    document.register_font("Rects", RECTS, bold=True)
    document.register_font(" Rects ", RECTS_X, bold=True)
    document.register_font("rects", RECTS, italic=True)
    if dejavu:
        with open(DEJAVU, "rb") as f:
            document.register_font("DejaVu Sans", f.read())
    return document


def page_json(primitives, width=200, height=100):
    return json.dumps({"pages": [{"pageIndex": 0, "width": width, "height": height,
                                  "primitives": list(primitives)}]})


def pixels(png):
    from PIL import Image
    image = Image.open(io.BytesIO(png.bytes))
    return image.convert("RGBA")


def test_ink_lies_inside_each_extent_box_and_nowhere_else():
    document = document_with_fonts()
    image = pixels(document.render_png(qd.DisplayList.from_json(page_json(p for p, _ in PRIMITIVES))))
    inked = {(x, y) for y in range(image.height) for x in range(image.width)
             if image.getpixel((x, y)) != (255, 255, 255, 255)}
    boxes = [box for _, box in PRIMITIVES]
    for box in boxes:
        assert any(box[0] <= x < box[2] and box[1] <= y < box[3] for x, y in inked), box
    stray = [(x, y) for x, y in inked if not any(b[0] <= x < b[2] and b[1] <= y < b[3] for b in boxes)]
    assert stray == []


def test_glyphs_sit_where_their_pens_put_them():
    document = document_with_fonts()
    primitives = [text("abab", 10, 30, "10px Rects", 40), text("axb", 70, 30, "bold 20px Rects", 60, letterSpacing=1)]
    image = pixels(document.render_png(qd.DisplayList.from_json(page_json(primitives))))
    black = (0, 0, 0, 255)
    # abab at 10 px: a at 10 and 30 (10 px tall), b at 20 and 40 (5 px tall).
    assert image.getpixel((12, 21)) == black and image.getpixel((22, 21)) != black
    assert image.getpixel((22, 28)) == black and image.getpixel((26, 28)) != black
    # axb at 20 px with letter spacing 1: a at 70, x (from the chain's second face) at 91, b at 112.
    assert image.getpixel((75, 15)) == black
    assert image.getpixel((92, 15)) != black and image.getpixel((92, 28)) == black
    assert image.getpixel((113, 28)) == black and image.getpixel((113, 15)) != black


@pytest.mark.parametrize("primitive", [text("bbbb", 10, 30, "10px Rects", 40),
                                       glyph_run(0, 10, [(3, x, 30, 10) for x in (10, 20, 30, 40)])])
def test_a_clip_group_shows_the_same_glyphs_inside_its_rectangle_only(primitive):
    document = document_with_fonts()
    plain = pixels(document.render_png(qd.DisplayList.from_json(page_json([primitive]))))
    clip = {"x": 15.5, "y": 0, "w": 20, "h": 100}
    clipped = pixels(document.render_png(qd.DisplayList.from_json(
        page_json([dict(primitive, clipGroup={"id": "cell", "clip": clip})]))))
    assert any(plain.getpixel((x, y)) != (255, 255, 255, 255) for x in range(16, 35) for y in range(100))
    for y in range(plain.height):
        for x in range(plain.width):
            expected = plain.getpixel((x, y)) if 16 <= x < 35 else (255, 255, 255, 255)
            if x not in (15, 35):  # the rectangle's edges cut pixels in half
                assert clipped.getpixel((x, y)) == expected, (x, y)


@pytest.mark.parametrize("primitive, message", [
    (text("a", 10, 30, "10px Nowhere", 10), "missing font chain for `nowhere|false|false`"),
    (text("a", 10, 30, "bold italic 10px Rects", 10), "missing font chain for `rects|true|true`"),
    (text("a", 10, 30, "10pt Rects", 10), "unsupported CSS font shorthand: 10pt Rects"),
    (text("a", 10, 30, "small-caps 10px Rects", 10), "unsupported text field: smallCaps"),
    (glyph_run(0, 10, [(65536, 10, 30, 10)]), "glyph id 65536 exceeds the font outline range"),
    (glyph_run(0, 10, [(9, 10, 30, 10)]), "glyph id 9 out of range for this font"),
    (glyph_run(7, 10, [(2, 10, 30, 10)]), "unknown FontId for this FontStore"),
    (glyph_run(0, 0, [(2, 10, 30, 10)]), "glyph run size must be finite and positive"),
])
def test_failures_end_the_page(primitive, message):
    document = document_with_fonts()
    with pytest.raises(qd.RenderError) as raised:
        document.render_png(qd.DisplayList.from_json(page_json([primitive])))
    assert str(raised.value) == message


CHILD = """
import sys
sys.path.insert(0, sys.argv[1])
import test_render_text as t
listed = t.qd.DisplayList.from_json(sys.stdin.read())
sys.stdout.buffer.write(t.document_with_fonts(dejavu=True).render_png(listed).bytes)
"""


@pytest.mark.skipif(not os.path.exists(DEJAVU), reason="DejaVu Sans is not installed")
def test_same_bytes_twice_and_in_a_fresh_process():
    primitives = [p for p, _ in PRIMITIVES] + [
        text("Hamburgefonts fi", 10, 95, "12px DejaVu Sans", 100),
        text("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627", 120, 95, "12px DejaVu Sans", 70, rtl=True),
    ]
    listed_text = page_json(primitives)
    document = document_with_fonts(dejavu=True)
    listed = qd.DisplayList.from_json(listed_text)
    first = document.render_png(listed).bytes
    assert document.render_png(listed).bytes == first
    here = os.path.dirname(os.path.abspath(__file__))
    done = subprocess.run([sys.executable, "-c", CHILD, here], input=listed_text.encode(), capture_output=True,
                          cwd=here, env=dict(os.environ, PYTHONHASHSEED="77", LC_ALL="C"), check=True)
    assert done.stdout == first
