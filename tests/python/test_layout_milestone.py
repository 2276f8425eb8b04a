"""The whole road on one page: a heading, paragraphs with bold and italic runs, a numbered list, a
table with a merged cell, a picture, a shape and a chart, laid out with Document.layout and
rendered with DejaVu Sans as the default family in its four styles and the picture registered.
The PNG is a letter page with ink in every line's box and in the table, picture, shape and chart
boxes; its bytes are the same in two fresh processes of different locale and hash seed, and again
from the display list read back from its own text."""
import hashlib
import io
import os
import pathlib
import subprocess
import sys

from PIL import Image

import _quillmere_docx as qd
from layout_envelopes import DEFAULT_FAMILY, DEJAVU, ink_box

FACES = {(False, False): "DejaVuSans.ttf", (True, False): "DejaVuSans-Bold.ttf",
         (False, True): "DejaVuSans-Oblique.ttf", (True, True): "DejaVuSans-BoldOblique.ttf"}
BORDER = {"width": 1, "color": "#000000", "style": "single"}
BORDERS = {"top": BORDER, "right": BORDER, "bottom": BORDER, "left": BORDER}


def line(text_runs, height):
    """One measured line over every character of the given runs."""
    last = len(text_runs) - 1
    return {"headRun": 0, "headChar": 0, "tailRun": last, "tailChar": len(text_runs[last]["text"]),
            "width": 6 * sum(len(r["text"]) for r in text_runs), "ascent": round(height * 0.75),
            "descent": height - round(height * 0.75), "lineHeight": height}


def paragraph(block_id, runs, height=20, **members):
    block = {"kind": "paragraph", "id": block_id, "runs": runs, **members}
    return {"block": block, "measure": {"kind": "paragraph", "lines": [line(runs, height)], "totalHeight": height}}


def cell(cell_id, width, **members):
    runs = [{"kind": "text", "text": cell_id}]
    block = {"id": cell_id, "blocks": [{"kind": "paragraph", "id": "p" + cell_id, "runs": runs}],
             "borders": BORDERS, **members}
    return block, {"blocks": [{"kind": "paragraph", "lines": [line(runs, 20)], "totalHeight": 20}],
                   "width": width, "height": 30}


def table():
    rows = [[cell("Merged", 300, colSpan=2)], [cell("Left", 150), cell("Right", 150)]]
    block = {"kind": "table", "id": "t", "rows": [{"id": i, "cells": [c for c, _ in r]} for i, r in enumerate(rows)]}
    measure = {"kind": "table", "columnWidths": [150, 150], "totalWidth": 300, "totalHeight": 60,
               "rows": [{"height": 30, "cells": [m for _, m in r]} for r in rows]}
    return {"block": block, "measure": measure}


def envelope():
    return {"measured": [
        paragraph("h", [{"kind": "text", "text": "Quarterly report", "bold": True, "fontSize": 16}], height=32),
        paragraph("p1", [{"kind": "text", "text": "Plain, "}, {"kind": "text", "text": "bold", "bold": True},
                         {"kind": "text", "text": " and "}, {"kind": "text", "text": "italic", "italic": True}]),
        paragraph("l1", [{"kind": "text", "text": "First point"}],
                  attrs={"listMarker": "1.", "indent": {"left": 36, "hanging": 18}}),
        paragraph("l2", [{"kind": "text", "text": "Second point"}],
                  attrs={"listMarker": "2.", "indent": {"left": 36, "hanging": 18}}),
        table(),
        {"block": {"kind": "image", "id": "pic", "src": "rIdPicture", "width": 120, "height": 80},
         "measure": {"kind": "image", "width": 120, "height": 80}},
        {"block": {"kind": "shape", "id": "s", "shapeType": "rect", "width": 160, "height": 60, "children": [],
                   "geometryPath": [{"type": "move", "x": 0, "y": 0}, {"type": "line", "x": 1, "y": 0},
                                    {"type": "line", "x": 1, "y": 1}, {"type": "line", "x": 0, "y": 1},
                                    {"type": "close"}],
                   "fill": {"type": "solid", "color": "#2e7d32"}},
         "measure": {"kind": "shape", "width": 160, "height": 60, "innerMeasures": []}},
        {"block": {"kind": "chart", "id": "c", "width": 320, "height": 200,
                   "chart": {"chartType": "bar", "title": "Sales",
                             "series": [{"name": "s", "values": [3.0, 5.0, 4.0]}]}},
         "measure": {"kind": "chart", "width": 320, "height": 200}},
    ]}


def picture_png():
    out = io.BytesIO()
    Image.new("RGB", (12, 8), (31, 78, 121)).save(out, "PNG")
    return out.getvalue()


def prepared(document):
    for (bold, italic), name in FACES.items():
        document.register_font(DEFAULT_FAMILY, (pathlib.Path(DEJAVU) / name).read_bytes(), bold=bold, italic=italic)
    document.register_image("rIdPicture", picture_png())
    return document.layout(envelope())


def test_the_page_has_ink_in_every_box_and_reads_back_to_the_same_bytes(blank_document):
    layout = prepared(blank_document)
    listed = layout.display_list
    assert len(listed.to_dict()["pages"]) == 1
    png = blank_document.render_png(listed, 0)
    image = Image.open(io.BytesIO(png.bytes)).convert("RGB")
    assert image.size == (816, 1056) and png.skipped_images == 0
    fragments = layout.to_dict()["pages"][0]["fragments"]
    assert [f["kind"] for f in fragments] == ["paragraph"] * 4 + ["table", "image", "shape", "chart"]
    for fragment in fragments:
        box = (int(fragment["x"]), int(fragment["y"]), int(fragment["x"] + fragment["width"]) + 1,
               int(fragment["y"] + fragment["height"]) + 1)
        assert ink_box(image, box) is not None, fragment
    # Nothing above the first fragment or below the last.
    assert ink_box(image, (0, 0, 816, int(fragments[0]["y"]))) is None
    last = fragments[-1]
    assert ink_box(image, (0, int(last["y"] + last["height"]) + 2, 816, 1056)) is None
    again = qd.DisplayList.from_json(listed.json)
    assert blank_document.render_png(again, 0).bytes == png.bytes


CHILD = r"""
import hashlib, sys
sys.path.insert(0, sys.argv[1])
import _quillmere_docx as qd
from conftest import MINIMAL_DOCUMENT, package
import test_layout_milestone as road
doc = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
layout = road.prepared(doc)
print(hashlib.sha256(doc.render_png(layout.display_list, 0).bytes).hexdigest())
"""


def test_the_same_bytes_in_fresh_processes_of_other_locales_and_hash_seeds(blank_document):
    here = str(pathlib.Path(__file__).parent)
    digests = set()
    for locale, seed in (("C.UTF-8", "1"), ("POSIX", "4242")):
        env = {**os.environ, "LC_ALL": locale, "LANG": locale, "PYTHONHASHSEED": seed}
        done = subprocess.run([sys.executable, "-c", CHILD, here], env=env, cwd=here, capture_output=True, text=True,
                              check=True)
        digests.add(done.stdout.strip())
    assert len(digests) == 1
    layout = prepared(blank_document)
    assert digests == {hashlib.sha256(blank_document.render_png(layout.display_list, 0).bytes).hexdigest()}
