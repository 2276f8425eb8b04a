"""Paragraph blocks, their runs, image runs and shapes read through Document.layout: every refusal
is one ValueError with the reader's message and its line and column, at the end of the block that
holds the fault; a block that reads goes on to pagination, which lays it out or refuses it
(LayoutError)."""
import json

import pytest

from conftest import reaches_pagination

PREFIX = '{"measured":[{"block":'
PARAGRAPH_EXTENT = '{"kind":"paragraph","lines":[],"totalHeight":0}'
SHAPE_EXTENT = '{"kind":"shape","width":10,"height":5}'


def compact(value):
    return value if isinstance(value, str) else json.dumps(value, separators=(",", ":"))


def envelope_text(block, measure=PARAGRAPH_EXTENT):
    return PREFIX + compact(block) + ',"measure":' + measure + "}]}"


def refusal(document, block, measure=PARAGRAPH_EXTENT):
    with pytest.raises(ValueError) as info:
        document.layout(envelope_text(block, measure))
    return str(info.value)


def at_block_end(message, block):
    """The message placed at the block's closing brace or bracket."""
    return f"invalid layout input: {message} at line 1 column {len(PREFIX) + len(compact(block))}"


def paragraph(**members):
    return {"kind": "paragraph", "id": 1, "runs": [], **members}


def with_run(run):
    return paragraph(runs=[run])


def text_run(members):
    """A text run object written out by hand, so that a key may stand twice."""
    return '{"kind":"paragraph","id":1,"runs":[{"kind":"text",' + members + "}]}"


IMAGE = {"kind": "image", "src": "s", "width": 100, "height": 50}
IMAGE_ARRAY = ["image", "s", 1, 1]
SHAPE = {"kind": "shape", "id": "s", "shapeType": "rect", "geometryPath": [], "width": 10, "height": 5,
         "children": []}


def without(record, *keys):
    return {k: v for k, v in record.items() if k not in keys}


PARAGRAPHS_THAT_READ = [
    paragraph(),
    paragraph(attrs=None, paraId=None, sdtGroups=None, pmStart=None, pmEnd=None),
    paragraph(attrs={}, Kind=1),
    paragraph(attrs=[[]] + [None] * 37),
    paragraph(attrs={"alignment": "any words", "listMarkerFontSize": 12, "pPrIns": {"b": 1, "a": 2.5}}),
    ["paragraph", None, 1, None, [], None, None, None],
    with_run({"kind": "Text", "text": 1}),
    with_run({"kind": "shape", "x": [{}]}),
    with_run({"kind": "unsupported"}),
    with_run({"kind": 0, "text": "x"}),
    with_run({"kind": 3}),
    with_run({"kind": 5}),
    with_run({"kind": 99, "text": [1]}),
    with_run(["lineBreak", 1, None]),
    with_run({"kind": "text", "text": "t", "bidiLevel": 255, "commentIds": [], "width": "w"}),
    with_run({"kind": "lineBreak", "bold": "not a formatting key here"}),
    with_run({**IMAGE, "inlineShape": without(SHAPE, "kind") | {"kind": "shape"}, "cropLeft": None}),
    with_run(IMAGE_ARRAY + [None] * 37),
    SHAPE,
    {**SHAPE, "fill": None, "transform": {"b": 1}, "innerText": [{"id": 1, "runs": []}, {"id": 2, "runs": []}],
     "innerMeasures": [{"lines": [], "totalHeight": 1}], "children": [{**without(SHAPE, "kind"), "kind": "x"}]},
]


@pytest.mark.parametrize("block", PARAGRAPHS_THAT_READ)
def test_blocks_that_read(blank_document, block):
    measure = SHAPE_EXTENT if compact(block).startswith('{"kind":"shape"') else PARAGRAPH_EXTENT
    reaches_pagination(blank_document, envelope_text(block, measure))


REFUSALS = [
    # Paragraph blocks and their attributes.
    ({"kind": "paragraph"}, "missing field `id`"),
    ({"kind": "paragraph", "runs": []}, "missing field `id`"),
    ({"kind": "paragraph", "ID": 1, "runs": []}, "missing field `id`"),
    ({"kind": "paragraph", "id": 1}, "missing field `runs`"),
    (paragraph(runs=None), "invalid type: null, expected a sequence"),
    (paragraph(runs={}), "invalid type: map, expected a sequence"),
    (paragraph(attrs=[]), "invalid length 1, expected struct ParagraphAttrs with 38 elements"),
    (paragraph(attrs=[[]] + [None] * 36), "invalid length 37, expected struct ParagraphAttrs with 38 elements"),
    (paragraph(attrs={"horizontalRules": None}), "invalid type: null, expected a sequence"),
    (paragraph(attrs={"keepNext": "true"}), 'invalid type: string "true", expected a boolean'),
    (paragraph(attrs={"keepNext": 1}), "invalid type: integer `1`, expected a boolean"),
    ('{"kind":"paragraph","id":1,"runs":[],"attrs":{"alignment":null,"alignment":"left"}}',
     "duplicate field `alignment`"),
    (["paragraph", None, 1, None, [], None, None], "invalid length 6, expected struct ParagraphBlock with 7 elements"),
    (["paragraph", None, 1, None, [], None, None, None, None], "invalid length 8, expected 7 elements in sequence"),
    # Runs.
    (with_run({"text": "x"}), "missing field `kind`"),
    ('{"kind":"paragraph","id":1,"runs":[{"kind":"text","kind":"text","text":"x"}]}', "duplicate field `kind`"),
    (with_run({"kind": -1}), "invalid type: integer `-1`, expected variant identifier"),
    (with_run({"kind": 1.5}), "invalid type: floating point `1.5`, expected variant identifier"),
    (with_run({"kind": True}), "invalid type: boolean `true`, expected variant identifier"),
    (with_run({"kind": None}), "invalid type: null, expected variant identifier"),
    (with_run(["text", "x"]), "invalid type: sequence, expected struct TextRun"),
    (with_run(["lineBreak"]), "invalid length 0, expected struct LineBreakRun with 2 elements"),
    (with_run(["lineBreak", 1, 2, 3]), "invalid length 3, expected 2 elements in sequence"),
    (text_run('"bold":true,"bold":false'), "missing field `text`"),
    (text_run('"bold":"x","pmStart":"y","text":"t"'), 'invalid type: string "y", expected f64'),
    (with_run({"kind": "field", "fieldType": None}), "invalid type: null, expected a string"),
    (text_run('"text":"t","commentIds":[1,null]'), "invalid type: null, expected f64"),
    (text_run('"text":"t","bidiLevel":256'), "invalid value: integer `256`, expected u8"),
    (text_run('"text":"t","logicalOrder":-1'), "invalid value: integer `-1`, expected u64"),
    (text_run('"text":"t","logicalOrder":2.0'), "invalid type: floating point `2.0`, expected u64"),
    # Image runs.
    (with_run(without(IMAGE, "width", "height")), "missing field `width`"),
    (with_run(without(IMAGE, "src", "width", "height")), "missing field `src`"),
    (with_run({**IMAGE, "width": None}), "invalid type: null, expected f64"),
    (with_run({**IMAGE, "width": "100"}), 'invalid type: string "100", expected f64'),
    (with_run({**IMAGE, "wrapPolygon": {}}), "invalid type: map, expected a sequence"),
    (with_run({**IMAGE, "flipH": 1}), "invalid type: integer `1`, expected a boolean"),
    (with_run({**IMAGE, "hyperlink": {"tooltip": "t"}}), "missing field `href`"),
    (with_run({**without(IMAGE, "src"), "Src": "s"}), "missing field `src`"),
    (with_run(IMAGE_ARRAY + [None] * 36), "invalid length 39, expected struct ImageRun with 40 elements"),
    (with_run(IMAGE_ARRAY + [None] * 22), "invalid length 33, expected struct ImageRun with 40 elements"),
    (with_run(IMAGE_ARRAY + [None]), "invalid length 5, expected struct ImageRun with 40 elements"),
    (with_run(IMAGE_ARRAY + [None] * 38), "invalid length 41, expected 40 elements in sequence"),
    (with_run({**IMAGE, "inlineShape": without(SHAPE, "children")}), "missing field `children`"),
    # Shapes.
    (without(SHAPE, "children"), "missing field `children`"),
    (without(SHAPE, "geometryPath", "children"), "missing field `geometryPath`"),
    ({**SHAPE, "geometryPath": None}, "invalid type: null, expected a sequence"),
    ({**SHAPE, "children": None}, "invalid type: null, expected a sequence"),
    ({**SHAPE, "relativeHeight": 3.0}, "invalid type: floating point `3.0`, expected u64"),
    (["shape", None, 1, "r", [], None, None, None, 1, 1, None, None, None, None, []] + [None] * 15,
     "invalid length 29, expected struct ShapeBlock with 30 elements"),
]


@pytest.mark.parametrize("block, message", REFUSALS)
def test_refusals_stand_at_the_block_end(blank_document, block, message):
    assert refusal(blank_document, block) == at_block_end(message, block)


def test_a_refusal_deep_in_a_block_names_the_block_end(blank_document):
    block = '{"kind":"paragraph","id":1,"runs":[{"kind":"text"}]}'
    assert refusal(blank_document, block) == "invalid layout input: missing field `text` at line 1 column 74"
    multi_line = '{"measured":[\n  {"block": {"kind": "shape", "id": 1},\n   "measure": {"kind": "shape"}}]}'
    with pytest.raises(ValueError) as info:
        blank_document.layout(multi_line)
    assert str(info.value) == "invalid layout input: missing field `shapeType` at line 2 column 38"


def test_nesting_stops_at_the_text_limit(blank_document):
    def nested(cycles, pad):
        run = {"kind": "text", "text": "x", "inlineSdtWidget": json.loads("[" * pad + "]" * pad)}
        block = {"id": 1, "runs": [run]}
        for _ in range(cycles):
            shape = {**without(SHAPE, "kind"), "innerText": [block]}
            block = {"id": 1, "runs": [{**IMAGE, "inlineShape": shape}]}
        return {"kind": "paragraph", **block}

    reaches_pagination(blank_document, envelope_text(nested(24, 1)))
    assert refusal(blank_document, nested(24, 2)).startswith(
        "invalid layout input: recursion limit exceeded at line 1 column ")
