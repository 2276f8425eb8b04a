"""Tables drawn by Document.layout: a table with merged cells and repeated header rows that breaks
over two pages gives cells with ids, header ids, clip groups, continuation cells and cut lines; the
display list reads back byte for byte; render_png draws the cell borders on their lines and keeps
cell content inside its cell; spans from the whole unsigned range lay out and build in a child
limited to 1 GiB of address space."""
import io
import json
import os
import pathlib
import subprocess
import sys

from PIL import Image

import _quillmere_docx as qd

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BORDER = {"width": 1, "color": "#000000", "style": "single"}
BORDERS = {"top": BORDER, "right": BORDER, "bottom": BORDER, "left": BORDER}
ROW_HEIGHT = 40
LINE = {"headRun": 0, "headChar": 0, "tailRun": 0, "tailChar": 1, "width": 5, "ascent": 12, "descent": 4,
        "lineHeight": 20}


def cell_paragraph(cell_id):
    return {"kind": "paragraph", "id": cell_id, "pmStart": 1, "pmEnd": 2, "runs": [{"kind": "text", "text": "a"}]}


def cell(cell_id, width, height=ROW_HEIGHT, blocks=None, measures=None, **members):
    blocks = blocks if blocks is not None else [cell_paragraph(cell_id)]
    measures = measures if measures is not None else [{"kind": "paragraph", "lines": [LINE], "totalHeight": 20}]
    return ({"id": cell_id, "blocks": blocks, "borders": BORDERS, **members},
            {"blocks": measures, "width": width, "height": height})


def merged_table():
    """A header row of one cell over three columns holding a picture larger than the cell, then 29
    rows of 40 px whose first column is one cell spanning 25 rows: the page break falls inside it."""
    picture = {"kind": "image", "id": "pic", "src": "rIdRed", "width": 300, "height": 200}
    rows = [[cell("h", 300, blocks=[picture], measures=[{"kind": "image", "width": 300, "height": 200}],
                  colSpan=3)]]
    for r in range(1, 30):
        cells = []
        if r == 1:
            cells.append(cell("m", 100, rowSpan=25))
        elif r > 25:
            cells.append(cell(f"c{r}.0", 100))
        cells += [cell(f"c{r}.{c}", 100) for c in (1, 2)]
        rows.append(cells)
    block = {"kind": "table", "id": "t",
             "rows": [{"id": i, "cells": [c for c, _ in cells], **({"isHeader": True} if i == 0 else {})}
                      for i, cells in enumerate(rows)]}
    measure = {"kind": "table", "columnWidths": [100, 100, 100], "totalWidth": 300,
               "totalHeight": ROW_HEIGHT * len(rows),
               "rows": [{"height": ROW_HEIGHT, "cells": [m for _, m in cells]} for cells in rows]}
    return {"measured": [{"block": block, "measure": measure}]}


def pages_of(layout):
    return layout.display_list.to_dict()["pages"]


def by_cell(page, cell_id, kind=None, role=None):
    return [p for p in page["primitives"] if p.get("cell", {}).get("cellId") == cell_id
            and (kind is None or p["kind"] == kind) and (role is None or p.get("role") == role)]


def test_a_split_table_repeats_its_header_and_cuts_its_merged_cell(blank_document):
    layout = blank_document.layout(merged_table())
    fragments = [page["fragments"] for page in layout.to_dict()["pages"]]
    assert [(f[0]["rowStart"], f[0]["rowEnd"], f[0].get("headerRowCount")) for f in fragments] == [(0, 21, None),
                                                                                                 (21, 30, 1.0)]
    first, second = pages_of(layout)

    # Body cells name the header cell above their column and keep their content in their box.
    [text] = by_cell(first, "t-r1-c1", kind="text")
    assert text["cell"]["headerIds"] == ["t-r0-c0"]
    assert text["clipGroup"] == {"id": "clip-t-r1-c1", "clip": {"x": 196, "y": 136, "w": 100, "h": 40}}
    assert text["table"] == {"tableId": "t", "rowStart": 0, "rowEnd": 21, "rowCount": 30, "columnCount": 3,
                             "headerRowCount": 1}
    # The merged cell runs past the page: its bottom border is lent to the cut, 1 px above it.
    cuts = [(p["x1"], p["y1"], p["x2"], p["cell"]) for p in first["primitives"] if p.get("role") == "table-cut"]
    assert cuts == [(96, 935, 196, {"row": 1, "col": 0, "rowSpan": 25, "colSpan": 1, "cellId": "t-r1-c0"})]

    # The next page starts with the rest of the merged cell, from the band below the repeated
    # header down, then the header row again at the top, then the body.
    order = [p["cell"]["cellId"] for p in second["primitives"] if "cell" in p]
    assert order[0] == "t-r1-c0" and order.index("t-r0-c0") < order.index("t-r21-c1")
    sides = [(p["x1"], p["y1"], p["x2"], p["y2"]) for p in by_cell(second, "t-r1-c0", role="table-border")]
    assert sides == [(196, 136, 196, 336), (96, 336, 196, 336), (96, 136, 96, 336)]
    assert all(p["cell"]["continuation"] for p in by_cell(second, "t-r1-c0", role="table-border"))
    [picture] = by_cell(second, "t-r0-c0", kind="image")
    assert picture["cell"]["repeatedHeader"] and picture["clipGroup"]["clip"] == {"x": 96, "y": 96, "w": 300, "h": 40}
    cuts = [(p["y1"], p["cell"]["cellId"]) for p in second["primitives"] if p.get("role") == "table-cut"]
    assert cuts == [(136, "t-r1-c0")]
    [body] = by_cell(second, "t-r21-c1", kind="text")
    assert body["clipGroup"]["clip"] == {"x": 196, "y": 136, "w": 100, "h": 40}

    listed = layout.display_list
    assert qd.DisplayList.from_json(listed.json).json == listed.json


def inked(pixel):
    return max(pixel[:3]) < 224


def red_at(image, x, y):
    r, g, b, _ = image.getpixel((x, y))
    return r > 200 and g < 128 and b < 128


def test_render_png_draws_cell_borders_on_their_lines_and_clips_content_to_its_cell(blank_document):
    red = io.BytesIO()
    Image.new("RGBA", (4, 4), (255, 0, 0, 255)).save(red, "PNG")
    blank_document.register_image("rIdRed", red.getvalue())
    with open(DEJAVU_SANS, "rb") as face:
        blank_document.register_font("Calibri", face.read())
    listed = blank_document.layout(merged_table()).display_list
    image = Image.open(io.BytesIO(blank_document.render_png(listed, 0).bytes)).convert("RGBA")
    # The side between columns 0 and 1 on x 196, one pixel wide over the two pixels beside it.
    for y in (300, 600, 900):
        assert [inked(image.getpixel((x, y))) for x in range(193, 199)] == [False, False, True, True, False, False]
    # The bottom cut line of the merged cell on y 935, and nothing below the fragment.
    assert inked(image.getpixel((150, 935))) and not inked(image.getpixel((150, 940)))
    # The header's picture (300 x 200 from 104, 97) shows only inside its cell, 96 to 396 by 96 to 136.
    assert red_at(image, 150, 120) and red_at(image, 390, 130)
    assert not red_at(image, 300, 138) and not red_at(image, 398, 120)


HOSTILE_CHILD = r"""
import json, resource
import _quillmere_docx as qd
from conftest import MINIMAL_DOCUMENT, package

doc = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
span = 4294967295
paragraph = {"kind": "paragraph", "id": "p", "runs": [{"kind": "text", "text": "a"}]}
line = {"headRun": 0, "headChar": 0, "tailRun": 0, "tailChar": 1, "width": 5, "ascent": 12, "descent": 4,
        "lineHeight": 20}
measured_cell = {"blocks": [{"kind": "paragraph", "lines": [line], "totalHeight": 20}], "width": 50, "height": 20}
block = {"kind": "table", "id": "t", "rows": [
    {"id": 0, "cells": [{"id": "a", "colSpan": span, "rowSpan": span, "blocks": [paragraph]},
                        {"id": "b", "blocks": [paragraph]}]},
    {"id": 1, "cells": [{"id": "c", "colSpan": span, "blocks": [paragraph]}]}]}
measure = {"kind": "table", "columnWidths": [50, 50], "totalWidth": 100, "totalHeight": 40,
           "rows": [{"height": 20, "cells": [measured_cell, measured_cell]}, {"height": 20, "cells": [measured_cell]}]}
resource.setrlimit(resource.RLIMIT_AS, (1 << 30, resource.getrlimit(resource.RLIMIT_AS)[1]))
page = doc.layout({"measured": [{"block": block, "measure": measure}]}).display_list.to_dict()["pages"][0]
print(json.dumps([(p["cell"]["cellId"], p["clipGroup"]["clip"]) for p in page["primitives"] if p["kind"] == "text"]))
"""


def test_spans_of_the_whole_unsigned_range_lay_out_and_build_in_1_gib():
    here = pathlib.Path(__file__).parent
    completed = subprocess.run([sys.executable, "-c", HOSTILE_CHILD], capture_output=True, text=True, timeout=300,
                               cwd=here, env=dict(os.environ, PYTHONPATH=str(here)))
    assert completed.returncode == 0, completed.stderr[-2000:]
    # The spanning cell covers both columns and rows; the cells after it stand past the grid, 0 wide.
    assert json.loads(completed.stdout) == [
        ["t-r0-c0", {"x": 96, "y": 96, "w": 100, "h": 40}],
        ["t-r0-c4294967295", {"x": 196, "y": 96, "w": 0, "h": 20}],
        ["t-r1-c4294967295", {"x": 196, "y": 116, "w": 0, "h": 20}],
    ]
