"""Document.layout reads its pages back as the display list's input after pagination: values that
the layout input takes as given but that input refuses raise LayoutError with the round trip's
text, and leave the Document as it was with no Layout; a malformed inline shape of an image run
does not fail."""
import json

import pytest

import _quillmere_docx as qd

LINE = {"headRun": 0, "headChar": 0, "tailRun": 0, "tailChar": 1, "width": 5, "ascent": 8, "descent": 2,
        "lineHeight": 12}
PARAGRAPH_MEASURE = {"kind": "paragraph", "lines": [LINE], "totalHeight": 12}
REFUSED = "parse resident display input: "


def paragraph(runs, **members):
    return {"block": {"kind": "paragraph", "id": "p", "runs": runs, **members}, "measure": PARAGRAPH_MEASURE}


def image(**members):
    return {"block": {"kind": "image", "id": "i", "src": "a", "width": 10, "height": 10, **members},
            "measure": {"kind": "image", "width": 10, "height": 10}}


def shape(**members):
    block = {"kind": "shape", "id": "s", "shapeType": "rect", "geometryPath": [], "children": [], "width": 4,
             "height": 4}
    block.update(members)
    return {"block": block, "measure": {"kind": "shape", "width": 4, "height": 4, "innerMeasures": []}}


def cell(**members):
    return {"block": {"kind": "table", "id": "t",
                      "rows": [{"id": "r", "cells": [{"id": "c", "blocks": [], **members}]}]},
            "measure": {"kind": "table", "rows": [{"cells": [{"blocks": [], "width": 5, "height": 5}], "height": 5}],
                        "columnWidths": [5], "totalWidth": 5, "totalHeight": 5}}


TEXT = {"kind": "text", "text": "a"}
REFUSALS = [
    (paragraph([TEXT], pmStart=2.5, pmEnd=4), "invalid type: floating point `2.5`, expected i64"),
    (paragraph([{"kind": "tab", "leaderGlyphs": "x"}]), 'invalid type: string "x", expected struct LeaderGlyphIn'),
    (paragraph([{"kind": "text", "text": "a", "inlineSdtWidget": {}}]), "missing field `kind`"),
    (paragraph([TEXT], attrs={"listMarkerRevision": "moveFrom"}),
     "unknown variant `moveFrom`, expected `ins` or `del`"),
    (cell(trackedMarker={"kind": "Ins"}), "unknown variant `Ins`, expected one of `ins`, `del`, `merge`"),
    (shape(geometryPath=[{"type": "Move"}]),
     "unknown variant `Move`, expected one of `move`, `line`, `quad`, `cubic`, `close`"),
    (shape(fill={"gradientStops": None}), "invalid type: null, expected a sequence"),
    (image(crop="x"), 'invalid type: string "x", expected struct CropIn'),
    (image(rotationBounds={"width": "1"}), 'invalid type: string "1", expected f64'),
    ({"block": {"kind": "chart", "id": "c", "chart": {"series": [{"values": [None]}]}, "width": 4, "height": 4},
      "measure": {"kind": "chart", "width": 4, "height": 4}}, "invalid type: null, expected f64"),
]


def snapshot(document):
    return document.text, document.author, document.origin, document.timestamp, document.paragraph_ids


@pytest.mark.parametrize("entry, message", REFUSALS)
def test_values_the_display_input_refuses_fail_the_layout(blank_document, entry, message):
    before = snapshot(blank_document)
    sent = {"measured": [entry]}
    for form in (sent, json.dumps(sent)):
        with pytest.raises(qd.LayoutError) as info:
            blank_document.layout(form)
        assert str(info.value) == REFUSED + message
    assert snapshot(blank_document) == before


def test_a_malformed_inline_shape_does_not_fail(blank_document):
    inline = {"id": "x", "shapeType": "rect", "geometryPath": [{"type": "Move"}], "children": [], "width": 2,
              "height": 2}
    laid_out = blank_document.layout(
        {"measured": [paragraph([{"kind": "image", "src": "a", "width": 2, "height": 2, "inlineShape": inline}])]})
    assert len(laid_out) == 1
