#!/usr/bin/env python3
"""Document.render_png of pages of text primitives with DejaVu Sans at 10 px, in glyphs per second,
beside Pillow's ImageDraw.text drawing the same lines with the same face into an image of the same
size: a new document's first render (cold: nothing shaped, no outline read) and the same
document's next ones (warm), at 2,500, 5,000 and 10,000 words.

Painting is taken from renders whose encoding is the same: warm, the page with its lines painted
COPIES times over less the page with them once, a copy at a time (the ink lies on the same pixels,
so the PNG costs about the same); cold, the warm figure plus a new document's render of the page
less a warm one's (the same pixels). A render less a blank page's render, as this bench first took
it, keeps the encoding of the ink in the figure, which costs about as much as painting it, and is
the small difference of two large times: it is printed beside the painting for comparison.

Then 100,000 one-word texts, each with a paintClip, on a 1024 and a 4096 px page: the time per
text should not depend on the page's size. Painting is taken as the page less its first half,
whose ink is the same: a blank page's encoding leaves the encoding of the ink in the figure, which
grows with the page's area and not with its texts (bench/text_painting.cpp times the painting
alone)."""
import json
import os
import sys
import time

import _quillmere_docx as qd
from _timing import EMPTY_DOCUMENT_XML, best

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:  # pragma: no cover - Pillow is a test requirement
    Image = None

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE, LINE_HEIGHT, WORDS_PER_LINE, WIDTH = 10, 13, 24, 1600
# The lines painted this many times over on the page that the page with them once is taken from:
# the painting of four copies stands well above the noise in a render of one.
COPIES = 5
# Rounds of the 10,000-word page; a smaller page has as many more as it is shorter, so that each
# size runs about as long and meets the machine's quiet spells as often.
ROUNDS = 7


def words(n, seed=7):
    """Words of 2 to 9 lower-case letters, the same on every run."""
    state, out = seed, []

    def nxt():
        nonlocal state
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        return state >> 8
    for _ in range(n):
        out.append("".join(chr(97 + nxt() % 26) for _ in range(2 + nxt() % 8)))
    return out


def package():
    import io
    import zipfile
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Override PartName="/word/document.xml" '
                   'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main'
                   '+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                   'officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml", EMPTY_DOCUMENT_XML)
    return out.getvalue()


PACKAGE = package()


def document(face):
    doc = qd.Document.open(PACKAGE)
    doc.register_font("DejaVu Sans", face)
    return doc


def page_text(width, height, primitives):
    return json.dumps({"pages": [{"pageIndex": 0, "width": width, "height": height, "primitives": primitives}]})


def lines_of(word_count):
    all_words = words(word_count)
    return [" ".join(all_words[i:i + WORDS_PER_LINE]) for i in range(0, len(all_words), WORDS_PER_LINE)]


def seconds(fn):
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def text_pages(face, word_count):
    """Seconds of painting the page's glyphs, warm and cold, and of the render less a blank page's
    render (warm); Pillow's seconds for the same lines."""
    lines = lines_of(word_count)
    height = int(20 + LINE_HEIGHT * len(lines))
    primitives = [{"kind": "text", "text": line, "x": 8, "baselineY": 12 + LINE_HEIGHT * i, "width": 0,
                   "font": "10px DejaVu Sans", "color": "#202020"} for i, line in enumerate(lines)]
    glyphs = sum(len(line) for line in lines)
    once = qd.DisplayList.from_json(page_text(WIDTH, height, primitives))
    copies = qd.DisplayList.from_json(page_text(WIDTH, height, primitives * COPIES))
    blank = qd.DisplayList.from_json(page_text(WIDTH, height, []))
    warm_doc = document(face)
    warm_doc.render_png(copies)
    # Rounds alternate, so that a busy spell of the machine falls on every figure alike.
    fresh_once = warm_once = warm_copies = warm_blank = float("inf")
    for _ in range(ROUNDS * 10000 // word_count):
        fresh = document(face)
        fresh_once = min(fresh_once, seconds(lambda: fresh.render_png(once)))
        warm_once = min(warm_once, seconds(lambda: warm_doc.render_png(once)))
        warm_copies = min(warm_copies, seconds(lambda: warm_doc.render_png(copies)))
        warm_blank = min(warm_blank, seconds(lambda: warm_doc.render_png(blank)))
    warm = (warm_copies - warm_once) / (COPIES - 1)
    cold = warm + fresh_once - warm_once
    pillow = None
    if Image is not None:
        font = ImageFont.truetype(DEJAVU, SIZE)
        image = Image.new("RGBA", (WIDTH, height), "white")
        draw = ImageDraw.Draw(image)

        def draw_lines():
            for i, line in enumerate(lines):
                draw.text((8, 12 + LINE_HEIGHT * i), line, font=font, fill="#202020", anchor="ls")
        pillow = best(draw_lines)
    return glyphs, cold, warm, warm_once - warm_blank, pillow


def clipped_texts(face, side, count=100000):
    """Two figures in us per text on a page of `count` clipped texts, the second half repeating the
    first: painting alone, from the render of the whole page less the render of its first half
    (the same ink, so the same encoding), and the render less a blank page's, as the first
    version of this bench took it, which keeps the encoding of the ink (it grows with the page's
    area, not with the texts)."""
    all_words = words(count // 2, seed=3)
    primitives = []
    for i, word in enumerate(all_words):
        x = i * 37 % (side - 40)
        primitives.append({"kind": "text", "text": word, "x": x, "baselineY": 12 + i * 13 % (side - 20), "width": 30,
                           "font": "10px DejaVu Sans", "color": "#202020", "paintClip": {"x": x + 5, "w": 30}})
    whole = qd.DisplayList.from_json(page_text(side, side, primitives + primitives))
    half = qd.DisplayList.from_json(page_text(side, side, primitives))
    blank = qd.DisplayList.from_json(page_text(side, side, []))
    doc = document(face)
    doc.render_png(whole)
    encode = best(lambda: doc.render_png(blank), 3)
    whole_time = best(lambda: doc.render_png(whole), 3)
    half_time = best(lambda: doc.render_png(half), 3)
    return (whole_time - half_time) / (count // 2), (whole_time - encode) / count


def main():
    if not hasattr(qd.Document, "render_png"):
        print("raster_text: the page pipeline is not built")
        return
    if not os.path.exists(DEJAVU):
        print("raster_text: DejaVu Sans is not installed")
        return
    with open(DEJAVU, "rb") as f:
        face = f.read()
    print("raster_text: lines of 24 words as text primitives, DejaVu Sans 10 px, painting in glyphs per second "
          f"(render_png of the lines {COPIES} times over less once, a copy at a time), beside Pillow ImageDraw.text; "
          "last, the warm render less a blank page's render")
    print(f"  {'words':>6}{'glyphs':>8}{'ours cold':>11}{'ours warm':>11}{'Pillow':>10}{'warm/Pillow':>13}"
          f"{'warm/cold':>11}{'less blank':>12}")
    for n in (2500, 5000, 10000):
        glyphs, cold, warm, less_blank, pillow = text_pages(face, n)
        pillow_text = f"{glyphs / pillow:>10,.0f}{pillow / warm:>12.2f}x" if pillow else f"{'missing':>10}{'':>13}"
        print(f"  {n:>6}{glyphs:>8,}{glyphs / cold:>11,.0f}{glyphs / warm:>11,.0f}{pillow_text}{cold / warm:>10.2f}x"
              f"{glyphs / less_blank:>12,.0f}")
    print("raster_text: 100,000 one-word texts, each with a paintClip, us per text: painting (the page less its "
          "first half), and render_png less a blank page's render")
    small, large = clipped_texts(face, 1024), clipped_texts(face, 4096)
    print(f"  {'page':>12}{'painting':>10}{'ratio':>8}{'less blank':>12}{'ratio':>8}")
    print(f"  {'1024 x 1024':>12}{small[0] * 1e6:>10.2f}{'':>8}{small[1] * 1e6:>12.2f}")
    print(f"  {'4096 x 4096':>12}{large[0] * 1e6:>10.2f}{large[0] / small[0]:>7.2f}x{large[1] * 1e6:>12.2f}"
          f"{large[1] / small[1]:>7.2f}x")

if __name__ == "__main__":
    sys.exit(main())
