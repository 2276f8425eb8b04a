"""Shape primitives through render_png: paths with curves, gradient fills, dashed outlines and
turned, mirrored boxes. Interior pixels are the shapes' paints, and nothing is drawn outside their
boxes but their strokes."""
import io
import json

from PIL import Image

import _quillmere_docx as qd

WHITE = (255, 255, 255, 255)
GREEN = (0, 255, 0, 255)
RED = (255, 0, 0, 255)
YELLOW = (255, 255, 0, 255)


def move(x, y):
    return {"type": "move", "x": x, "y": y}


def line(x, y):
    return {"type": "line", "x": x, "y": y}


def rectangle(x, y, w, h):
    return [move(x, y), line(x + w, y), line(x + w, y + h), line(x, y + h), {"type": "close"}]


def shape(x, y, w, h, path, **more):
    return {"kind": "shape", "x": x, "y": y, "w": w, "h": h, "geometryPath": path, **more}


def red_to_blue(**more):
    return {"kind": "gradient", "stops": [{"position": 0, "color": "#ff0000"}, {"position": 1, "color": "#0000ff"}],
            **more}


# Each shape with where its ink may lie: its box, turned for the turned one, and one pixel around
# the dashed outline for its stroke's half width.
SHAPES = [
    (shape(10, 10, 60, 60, [move(10, 40), {"type": "quad", "cpx": 40, "cpy": 10, "x": 70, "y": 40},
                            {"type": "cubic", "cp1x": 60, "cp1y": 70, "cp2x": 20, "cp2y": 70, "x": 10, "y": 40},
                            {"type": "close"}], fill="#00ff00"),
     (10, 10, 70, 70)),
    (shape(90, 10, 60, 40, rectangle(90, 10, 60, 40), fillPaint=red_to_blue()), (90, 10, 150, 50)),
    (shape(170, 10, 60, 40, rectangle(170, 10, 60, 40), fillPaint=red_to_blue(angle=90)), (170, 10, 230, 50)),
    (shape(250, 10, 40, 40, rectangle(250, 10, 40, 40), fill="#ffff00",
           strokePaint={"width": 2, "color": "#000000", "customDash": [3, 2]}),
     (248, 8, 292, 52)),
    # The red left half, mirrored to the right and turned a quarter clockwise: the bottom half of
    # the box turned upright about its centre (60, 120).
    (shape(20, 100, 80, 40, rectangle(20, 100, 40, 40), fill="#ff0000", transform={"rotation": 90, "flipH": True}),
     (40, 80, 80, 160)),
]


def test_shapes_paint_their_interiors_and_nothing_outside_their_boxes_but_strokes(blank_document):
    page = {"pageIndex": 0, "width": 300, "height": 200, "primitives": [s for s, _ in SHAPES]}
    png = blank_document.render_png(qd.DisplayList.from_json(json.dumps({"pages": [page]})))
    pixels = Image.open(io.BytesIO(png.bytes)).convert("RGBA")
    at = pixels.getpixel

    assert at((40, 40)) == GREEN and at((40, 20)) == WHITE  # above the quadratic's crest

    # Left to right, then top to bottom: pad ends hold the stops, the middle is half way.
    assert at((90, 30))[0] > 245 and at((149, 30))[2] > 245
    assert abs(at((120, 30))[0] - 128) <= 4 and abs(at((120, 30))[2] - 128) <= 4
    assert len({at((x, 30)) for x in range(91, 149)}) > 20
    for y in range(11, 49):
        assert len({at((x, y)) for x in range(171, 229)}) == 1, y
    assert at((200, 10))[0] > 245 and at((200, 49))[2] > 245

    assert at((270, 30)) == YELLOW
    top_edge = [at((x, 10)) for x in range(250, 290)]
    dark = [p[0] < 64 for p in top_edge]
    assert 10 <= sum(dark) <= 30 and any(dark[i] != dark[i + 1] for i in range(len(dark) - 1))

    assert at((60, 140)) == RED and at((60, 100)) == WHITE
    assert at((30, 120)) == WHITE  # where the box stood unturned

    boxes = [box for _, box in SHAPES]
    for y in range(200):
        for x in range(300):
            if not any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in boxes):
                assert at((x, y)) == WHITE, (x, y)
