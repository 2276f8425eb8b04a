"""Image blocks read through Document.layout: every refusal is one ValueError with the reader's
message and its line and column; a block that reads goes on to pagination, which lays it out or
refuses it (LayoutError)."""
import json

import pytest

from conftest import reaches_pagination

IMAGE_EXTENT = {"kind": "image", "width": 10, "height": 5}
LEAST = {"kind": "image", "id": 1, "src": "a", "width": 10, "height": 5}


def envelope_text(block):
    """The envelope as compact text, so that the columns below count from a known layout."""
    block_text = block if isinstance(block, str) else json.dumps(block, separators=(",", ":"))
    measure_text = json.dumps(IMAGE_EXTENT, separators=(",", ":"))
    return '{"measured":[{"block":' + block_text + ',"measure":' + measure_text + "}]}"


def block_end(block_text):
    """The column just past the block, where a failure inside it stands."""
    return len('{"measured":[{"block":') + len(block_text)


def with_members(**members):
    return {**LEAST, **members}


READS = [
    LEAST,
    with_members(anchor=None),
    with_members(anchor={}),
    with_members(anchor=[True, 0, 0, False]),
    with_members(anchor={"relativeHeight": 7, "Src": 1, "position": {"simplePos": {"y": 2, "x": 1}, "kind": "x"}}),
    with_members(opacity=1, crop=[1, "x"], effects=[{}], outline=[1, "c", None]),
    ["image", None, 1, "a", 10, 5] + [None] * 17,
]


@pytest.mark.parametrize("block", READS)
def test_image_blocks_that_read(blank_document, block):
    reaches_pagination(blank_document, envelope_text(block))


REFUSALS = [
    ('{"kind":"image","id":1,"width":10,"height":5}', "missing field `src`"),
    ('{"kind":"image","id":1,"src":"a"}', "missing field `width`"),
    ('{"kind":"image","id":1,"src":"a","width":10,"height":5,"anchor":{"relativeHeight":7.0}}',
     "invalid type: floating point `7.0`, expected u64"),
    ('{"kind":"image","id":1,"src":"a","width":10,"height":5,"anchor":{"relativeHeight":2.5}}',
     "invalid type: floating point `2.5`, expected u64"),
    ('{"kind":"image","id":1,"src":"a","width":10,"height":5,"anchor":{"relativeHeight":-1}}',
     "invalid value: integer `-1`, expected u64"),
    ('{"kind":"image","id":1,"src":"a","width":10,"height":5,"anchor":[true,0,0]}',
     "invalid length 3, expected struct ImageAnchor with 11 elements"),
    ('["image",null,1,"a",10,5' + ",null" * 16 + "]", "invalid length 21, expected struct ImageBlock with 22 elements"),
    ('["image",null,1,"a",10,5,null,null,null,null]', "invalid length 13, expected struct ImageBlock with 22 elements"),
    ('{"kind":"image","id":1,"src":"a","src":"a","width":10,"height":5}', "duplicate field `src`"),
    ('{"kind":"image","id":1,"src":"a","width":10,"height":5,"alt":null,"alt":"x"}', "duplicate field `alt`"),
    ('{"kind":"image","id":1,"src":"a","width":10,"height":5,"flipH":1}',
     "invalid type: integer `1`, expected a boolean"),
]


@pytest.mark.parametrize("block_text, message", REFUSALS)
def test_image_block_refusals(blank_document, block_text, message):
    with pytest.raises(ValueError) as info:
        blank_document.layout(envelope_text(block_text))
    assert str(info.value) == f"invalid layout input: {message} at line 1 column {block_end(block_text)}"
