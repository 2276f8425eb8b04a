"""Document.layout reads its whole input before anything is laid out: every refusal is one
ValueError, "invalid layout input: " and the reader's message with its line and column; an input
that reads goes on to pagination, which lays it out or refuses it (LayoutError)."""
import json

import pytest

from conftest import reaches_pagination

PAGE_BREAK = {"kind": "pageBreak", "id": "p"}
BREAK_EXTENT = {"kind": "pageBreak"}


def refusal(document, envelope):
    with pytest.raises(ValueError) as info:
        document.layout(envelope)
    return str(info.value)


def entry(block, measure=BREAK_EXTENT):
    return {"measured": [{"block": block, "measure": measure}]}


def placed(message, column, line=1):
    return f"invalid layout input: {message} at line {line} column {column}"


NESTED_126 = "[" * 126 + "]" * 126
NESTED_127 = "[" * 127 + "]" * 127

ENVELOPE_ROWS = [
    ('{"measured":[{"block":{"kind":"pageBreak"},"measure":{"kind":"pageBreak"}}]}',
     placed("missing field `id`", 42)),
    ("", placed("EOF while parsing a value", 0)),
    ("  \n ", placed("EOF while parsing a value", 1, line=2)),
    (None, placed("invalid type: null, expected struct Input", 4)),
    ({"measured": float("nan")}, placed("expected value", 14)),
    ([], placed("invalid length 0, expected struct Input with 2 elements", 2)),
    ({"measured": [], "options": None}, placed("invalid type: null, expected struct LayoutOptions", 32)),
    ({"options": {}}, placed("missing field `measured`", 15)),
    ('{"measured":[],"measured":[]}', placed("duplicate field `measured`", 25)),
    ('{"measured":[]} {}', placed("trailing characters", 17)),
    ('{"measured":[],}', placed("trailing comma", 16)),
    ('{"measured":[],"x":' + NESTED_127 + "}", placed("recursion limit exceeded", 146)),
    ({"measured": [{}]}, placed("missing field `block`", 16)),
    ({"measured": [[PAGE_BREAK]]}, placed("invalid length 1, expected struct MeasuredBlock with 2 elements", 48)),
    ({"measured": [[PAGE_BREAK, BREAK_EXTENT, 0]]}, placed("trailing characters", 73)),
    (entry({"kind": 0, "id": 1}), placed("invalid type: integer `0`, expected variant identifier", 34)),
    (entry("pageBreak"),
     placed('invalid type: string "pageBreak", expected internally tagged enum LayoutBlock', 35)),
    (entry({"id": 1}), placed("missing field `kind`", 33)),
    (entry(["footnote", 1]), placed("invalid length 1, expected 0 elements in sequence", 39)),
]


@pytest.mark.parametrize("envelope, message", ENVELOPE_ROWS)
def test_envelope_refusals(blank_document, envelope, message):
    assert refusal(blank_document, envelope) == message


@pytest.mark.parametrize("envelope", [
    [[]], {"measured": []}, {"measured": [], "options": {}}, '{"measured":[],"x":' + NESTED_126 + "}",
    {"measured": [], "x": [{"y": [1, {}]}]}, '  {"measured":[]}  \n',
])
def test_envelopes_that_read(blank_document, envelope):
    reaches_pagination(blank_document, envelope)


def test_a_lone_surrogate_is_refused(blank_document):
    message = refusal(blank_document, "\ud800")
    assert message.startswith("invalid layout input: unexpected end of hex escape at line 1 column ")
    assert refusal(blank_document, {"measured": [], "x": "\udc00"}).startswith(
        "invalid layout input: lone leading surrogate in hex escape")


def test_surrogate_pairs_decode(blank_document):
    reaches_pagination(blank_document, {"measured": [{"block": {"kind": "pageBreak", "id": "\U0001F600"},
                                                      "measure": BREAK_EXTENT}]})


def test_bytes_go_to_json_dumps(blank_document):
    with pytest.raises(TypeError, match="not JSON serializable"):
        blank_document.layout(b"{}")


BLOCK_ROWS = [
    # Unknown kinds read as unsupported; integer kinds only inside table cells.
    ({"kind": "Paragraph", "x": [1]}, None),
    ({"kind": "unsupported", "more": [{"a": []}]}, None),
    ({"kind": "pageBreak", "id": 3}, None),
    ({"kind": "pageBreak", "id": 3.0}, None),
    ('{"kind":"pageBreak","id":3e0}', None),
    ({"kind": "pageBreak", "id": "3"}, None),
    (["pageBreak", None, "p1", None, None], None),
    (["columnBreak", None, "c", 3, 9], None),
    ({"kind": "sectionBreak", "id": 1, "type": {"oddPage": {}}}, None),
    ({"kind": "pageBreak", "id": None}, "data did not match any variant of untagged enum BlockId"),
    ({"kind": "pageBreak", "id": True}, "data did not match any variant of untagged enum BlockId"),
    ({"kind": "pageBreak", "id": []}, "data did not match any variant of untagged enum BlockId"),
    ({"kind": "pageBreak", "id": {}}, "data did not match any variant of untagged enum BlockId"),
    (["columnBreak", None, "c"], "invalid length 2, expected struct ColumnBreakBlock with 4 elements"),
    (["columnBreak", None, "c", 3, 9, 0], "invalid length 5, expected 4 elements in sequence"),
    ({"kind": "sectionBreak", "id": 1, "type": 1}, "invalid type: integer `1`, expected string or map"),
    ({"kind": "sectionBreak", "id": 1, "type": {}}, "invalid value: map, expected map with a single key"),
    ({"kind": "pageBreak", "id": 1, "sdtGroups": [{}]}, "missing field `id`"),
    ({"kind": "pageBreak", "id": 1, "sdtGroups": [{"id": "g", "sdtType": "t", "controlId": 7.0}]},
     "invalid type: floating point `7.0`, expected i64"),
    ({"kind": "pageBreak", "id": 1, "sdtGroups": [{"id": "g", "sdtType": "t"}, 2]},
     "invalid type: integer `2`, expected struct SdtGroup"),
]


def block_text(block):
    return block if isinstance(block, str) else json.dumps(block, separators=(",", ":"))


@pytest.mark.parametrize("block, message", BLOCK_ROWS)
def test_blocks(blank_document, block, message):
    # A failure inside a block stands at the block's closing brace or bracket.
    text = '{"measured":[{"block":' + block_text(block) + ',"measure":{"kind":"pageBreak"}}]}'
    if message is None:
        reaches_pagination(blank_document, text)
    else:
        assert refusal(blank_document, text) == placed(message, 22 + len(block_text(block)))


MEASURE_ROWS = [
    (["image", 10, 20], None),
    ({"kind": "image", "width": 120, "height": 80}, None),
    ({"kind": "paragraph", "lines": [], "totalHeight": 0}, None),
    ({"kind": "table", "rows": [], "columnWidths": [], "totalWidth": 0, "totalHeight": 0}, None),
    (["pageBreak", 1, 2], None),
    (["image", 10], "invalid length 1, expected struct ImageExtent with 2 elements"),
    (["image", 10, 20, 30], "invalid length 3, expected 2 elements in sequence"),
    ({"kind": "paragraph"}, "missing field `lines`"),
    ({"kind": "paragraph", "lines": None, "totalHeight": 0}, "invalid type: null, expected a sequence"),
    ('{"kind":"image","width":1,"width":1,"height":2}', "duplicate field `width`"),
]


@pytest.mark.parametrize("measure, message", MEASURE_ROWS)
def test_measures(blank_document, measure, message):
    text = '{"measured":[{"block":{"kind":"pageBreak","id":1},"measure":' + block_text(measure) + "}]}"
    if message is None:
        reaches_pagination(blank_document, text)
    else:
        # Past the measure's closing brace or bracket and the entry's own.
        assert refusal(blank_document, text) == placed(message, len(text) - 2)


@pytest.mark.parametrize("measure", [None, "image", 7])
def test_a_measure_that_is_no_extent(blank_document, measure):
    assert refusal(blank_document, entry(PAGE_BREAK, measure)).startswith(
        "invalid layout input: invalid type: ")
    assert "expected internally tagged enum BlockExtent at line 1 column " in refusal(
        blank_document, entry(PAGE_BREAK, measure))
