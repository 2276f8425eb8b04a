"""Shapes and text boxes laid out through Document.layout: a shape's path mapped into its box, its
fill, stroke and paints, its text body anchored in the middle, a group's member after the group; a
text box's background, its outline along the middle of the line inside the box and its paragraphs
inside the margins; the display list reads back as itself, and render_png keeps their ink inside
their boxes. The page's content starts at (96, 96)."""
import io
import json

from PIL import Image

import _quillmere_docx as qd

DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def body_paragraph(block_id, text, height):
    line = {"headRun": 0, "headChar": 0, "tailRun": 0, "tailChar": len(text), "width": 20, "ascent": 8,
            "descent": 2, "lineHeight": height}
    return ({"id": block_id, "runs": [{"kind": "text", "text": text}]},
            {"lines": [line], "totalHeight": height})


def path():
    return [{"type": "move", "x": 0, "y": 0}, {"type": "line", "x": 1, "y": 0},
            {"type": "cubic", "cp1x": 1, "cp1y": 0.33333, "cp2x": 1, "cp2y": 0.5, "x": 1, "y": 1}, {"type": "close"}]


def shape_entry(**members):
    first, first_measure = body_paragraph("t1", "top", 20)
    second, second_measure = body_paragraph("t2", "low", 30)
    block = {"kind": "shape", "id": 12, "shapeType": "rect", "geometryPath": path(), "width": 200, "height": 100,
             "fill": {"type": "solid", "color": "#c62828"}, "stroke": {"color": "#1f3864", "width": 2, "dash": "dash"},
             "transform": {"rotation": 12.3456}, "innerText": [first, second],
             "innerMeasures": [first_measure, second_measure],
             "textBodyProperties": {"anchor": "middle", "margins": {"top": 5, "bottom": 5, "left": 4, "right": 4}},
             "children": [{"id": "child", "shapeType": "rect", "geometryPath": [{"type": "move", "x": 0.5, "y": 0.5}],
                           "x": 10, "width": 30, "height": 40, "children": []}],
             "title": "", "pmStart": 7, "pmEnd": 8, **members}
    return {"block": block, "measure": {"kind": "shape", "width": 200, "height": 100,
                                        "innerMeasures": [first_measure, second_measure]}}


def text_box_entry(**members):
    first, first_measure = body_paragraph("b1", "in", 16)
    block = {"kind": "textBox", "id": "box", "width": 200, "height": 100, "fillColor": "#fff59d",
             "outlineWidth": 2, "content": [first], "pmStart": 20, "pmEnd": 21, **members}
    return {"block": block, "measure": {"kind": "textBox", "width": 200, "height": 100,
                                        "innerMeasures": [first_measure]}}


def page_break():
    return {"block": {"kind": "pageBreak", "id": "x"}, "measure": {"kind": "pageBreak"}}


def layout_of(document, *entries):
    layout = document.layout({"measured": list(entries)})
    listed = layout.display_list
    assert qd.DisplayList.from_json(listed.json).json == listed.json
    return listed


def test_a_shape_with_its_path_paints_text_body_and_member(blank_document):
    [page] = layout_of(blank_document, shape_entry()).to_dict()["pages"]
    shape, top, low, member = page["primitives"]
    assert shape["kind"] == "shape" and (shape["x"], shape["y"], shape["w"], shape["h"]) == (96, 96, 200, 100)
    assert shape["geometryPath"] == [
        {"type": "move", "x": 96, "y": 96}, {"type": "line", "x": 296, "y": 96},
        {"type": "cubic", "cp1x": 296, "cp1y": 129.333, "cp2x": 296, "cp2y": 146, "x": 296, "y": 196},
        {"type": "close"}]
    assert (shape["fill"], shape["stroke"], shape["transform"]) == (
        "#c62828", {"color": "#1f3864", "width": 2, "dash": "dash"}, {"rotation": 12.346})
    assert shape["fillPaint"] == {"color": "#c62828", "kind": "solid"}
    assert shape["strokePaint"] == {"color": "#1f3864", "dash": "dash", "width": 2}
    assert (shape["blockId"], shape["docStart"], shape["ariaLabel"]) == (12, 7, "")
    assert "decorative" not in shape
    # 90 px between the margins hold 50 px of text: 20 px stand above it.
    assert [(p["text"], p["x"], p["baselineY"]) for p in (top, low)] == [("top", 100, 129), ("low", 100, 149)]
    assert member["kind"] == "shape" and (member["x"], member["y"], member["w"], member["h"]) == (106, 96, 30, 40)
    assert member["geometryPath"] == [{"type": "move", "x": 121, "y": 116}] and member["blockKey"] == "child"


def test_a_text_box_with_its_background_outline_and_paragraph(blank_document):
    [page] = layout_of(blank_document, text_box_entry()).to_dict()["pages"]
    background, *outline, text = page["primitives"]
    assert background == {"kind": "rect", "x": 96, "y": 96, "w": 200, "h": 100, "fill": "#fff59d", "docStart": 20,
                          "docEnd": 21, "blockKey": "box"}
    assert [(p["x1"], p["y1"], p["x2"], p["y2"], p["strokeWidth"], p["color"], p["borderStyle"]) for p in outline] == [
        (97, 97, 295, 97, 2, "#000000", "solid"), (295, 97, 295, 195, 2, "#000000", "solid"),
        (97, 195, 295, 195, 2, "#000000", "solid"), (97, 97, 97, 195, 2, "#000000", "solid")]
    # The default margins (7 at the sides, 4 on top) inside the outline's width.
    assert (text["text"], text["x"], text["baselineY"]) == ("in", 105, 110)


def test_render_png_keeps_shapes_and_outlines_inside_their_boxes(blank_document):
    with open(DEJAVU_SANS, "rb") as face:
        blank_document.register_font("Calibri", face.read())
    plain = shape_entry(transform=None, stroke=None, innerText=[], children=[])
    listed = layout_of(blank_document, plain, page_break(), text_box_entry())
    boxes = [(96, 96, 296, 196), (96, 96, 296, 196)]
    for index, (left, top, right, bottom) in enumerate(boxes):
        image = Image.open(io.BytesIO(blank_document.render_png(listed, index).bytes)).convert("RGB")
        width, height = image.size
        pixels = image.load()
        for y in range(height):
            for x in range(width):
                if pixels[x, y] != (255, 255, 255):
                    assert left <= x < right and top <= y < bottom, (index, x, y, pixels[x, y])
        # The shape's red fills its triangle; the box's outline is black and its inside yellow.
        if index == 0:
            assert pixels[290, 110] == (0xc6, 0x28, 0x28)
        else:
            assert pixels[97, 150] == (0, 0, 0) and pixels[250, 150] == (0xff, 0xf5, 0x9d)
