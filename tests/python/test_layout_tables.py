"""Tables, table extents, text boxes and charts read through Document.layout: every refusal is one
ValueError with the reader's message and its line and column, at the end of the block or measure
that holds the fault however deep in its cells; an envelope that reads goes on to pagination, which
lays it out or refuses it (LayoutError)."""
import json

import pytest

from conftest import reaches_pagination

PREFIX = '{"measured":[{"block":'
BREAK = '{"kind":"pageBreak","id":1}'
BREAK_EXTENT = '{"kind":"pageBreak"}'


def compact(value):
    return value if isinstance(value, str) else json.dumps(value, separators=(",", ":"))


def envelope_text(block, measure=BREAK_EXTENT):
    return PREFIX + compact(block) + ',"measure":' + compact(measure) + "}]}"


def refusal(document, text):
    with pytest.raises(ValueError) as info:
        document.layout(text)
    return str(info.value)


def placed(message, column):
    return f"invalid layout input: {message} at line 1 column {column}"


def table(*rows, **members):
    return {"kind": "table", "id": "t", "rows": list(rows), **members}


def row(*cells, **members):
    return {"id": 1, "cells": list(cells), **members}


def cell(*blocks, **members):
    return {"id": "c", "blocks": list(blocks), **members}


def in_cell(block):
    """A table whose one cell holds the block."""
    return table(row(cell(block)))


TEXT_BOX = {"kind": "textBox", "id": "b", "width": 200, "content": []}
CHART = {"kind": "chart", "id": "ch", "chart": {}, "width": 320, "height": 240}


def without(record, *keys):
    return {k: v for k, v in record.items() if k not in keys}


BLOCKS_THAT_READ = [
    table(),
    table(styleCascade=None, gridWidths=None, compatibilityMode=15, bidi=True, floating=[None] * 10),
    *[table(styleCascade=value) for value in ({"b": [1, None], "a": 2}, [1, "x"], "s", 2.5, -3, False)],
    table(row(cell(colSpan=2, rowSpan=2.5), cell(colSpan=-1, rowSpan=2.0, kind="ignored"), kind="x")),
    table(row(gridBefore=1, widthBefore=[50], trackedIns={"a": 1}, trackedDel=[])),
    in_cell({"kind": "pageBreak", "id": "p"}),
    in_cell({"kind": 1, "id": 2, "rows": []}),
    in_cell({"kind": "Table", "rows": "not read"}),
    in_cell({"kind": 42, "x": [1]}),
    in_cell(["unsupported"]),
    in_cell(["table", None, 7, []] + [None] * 17),
    in_cell(TEXT_BOX),
    in_cell(CHART),
    table(row([None, "c", []] + [None] * 15)),
    TEXT_BOX,
    {**TEXT_BOX, "height": None, "sdtGroups": None, "rotation": 45, "displayMode": "float",
     "content": [{"id": 1, "runs": []}], "margins": [1, 2, 3, 4]},
    ["textBox", None, "b", 1] + [None] * 6 + [[]] + [None] * 12,
    CHART,
    {**CHART, "chart": None},
    {**CHART, "chart": "any", "wrapType": "square", "relativeHeight": 3, "position": {}},
    ["chart", None, 7, {}, 100, 50] + [None] * 9,
]


@pytest.mark.parametrize("block", BLOCKS_THAT_READ)
def test_blocks_that_read(blank_document, block):
    reaches_pagination(blank_document, envelope_text(block))


BLOCK_REFUSALS = [
    # Tables, their rows and cells.
    ({"kind": "table", "id": "t"}, "missing field `rows`"),
    ({"kind": "table", "rows": []}, "missing field `id`"),
    ({"kind": "table"}, "missing field `id`"),
    ({"kind": "table", "id": 1, "Rows": []}, "missing field `rows`"),
    (table(rows=None), "invalid type: null, expected a sequence"),
    (table({"id": 1}), "missing field `cells`"),
    (table(row({"id": 1})), "missing field `blocks`"),
    (table(row(cell(blocks=None))), "invalid type: null, expected a sequence"),
    (in_cell({"kind": 1}), "missing field `id`"),
    (in_cell({"kind": 1, "id": 2}), "missing field `rows`"),
    (in_cell({"kind": -1}), "invalid type: integer `-1`, expected variant identifier"),
    (in_cell({"id": 3}), "missing field `kind`"),
    (in_cell(["unsupported", 1]), "invalid length 1, expected 0 elements in sequence"),
    (in_cell(["table"]), "invalid length 0, expected struct TableBlock with 20 elements"),
    (in_cell(in_cell({"kind": "paragraph", "id": 1})), "missing field `runs`"),
    (table(row(gridBefore=1.0)), "invalid type: floating point `1.0`, expected u64"),
    (table(row(gridBefore=-1)), "invalid value: integer `-1`, expected u64"),
    (table(compatibilityMode=256), "invalid value: integer `256`, expected u8"),
    (table(bidi=1), "invalid type: integer `1`, expected a boolean"),
    (table(row(cell(colSpan="2"))), 'invalid type: string "2", expected f64'),
    (table("r"), 'invalid type: string "r", expected struct TableRow'),
    (table(row(3)), "invalid type: integer `3`, expected struct TableCell"),
    ('{"kind":"table","id":1,"rows":[{"id":1,"cells":[],"cells":[]}]}', "duplicate field `cells`"),
    ('{"kind":"table","id":1,"rows":[],"bidi":null,"bidi":true}', "duplicate field `bidi`"),
    (table(preferredWidth=[50, "pct", 1]), "invalid length 3, expected 2 elements in sequence"),
    (table(floating="left"), 'invalid type: string "left", expected struct FloatingTablePosition'),
    (["table", None, "t", [], None, None, None, None, None],
     "invalid length 12, expected struct TableBlock with 20 elements"),
    (["table", None, "t", [], None], "invalid length 5, expected struct TableBlock with 20 elements"),
    (["table", None, "t", []] + [None] * 18, "invalid length 21, expected 20 elements in sequence"),
    (table([1, [], None, None, None, None]), "invalid length 10, expected struct TableRow with 12 elements"),
    (table([]), "invalid length 0, expected struct TableRow with 12 elements"),
    (table(row([])), "invalid length 1, expected struct TableCell with 18 elements"),
    (table(row([None, "c", []] + [None] * 16)), "invalid length 19, expected 18 elements in sequence"),
    # Text boxes.
    (without(TEXT_BOX, "width", "content"), "missing field `width`"),
    (without(TEXT_BOX, "id", "width", "content"), "missing field `id`"),
    (without(TEXT_BOX, "content"), "missing field `content`"),
    ({**TEXT_BOX, "content": None}, "invalid type: null, expected a sequence"),
    ({**TEXT_BOX, "width": "200"}, 'invalid type: string "200", expected f64'),
    ({**TEXT_BOX, "content": [{"id": 1}]}, "missing field `runs`"),
    (["textBox", None, "b", 1] + [None] * 6 + [[]] + [None] * 11,
     "invalid length 21, expected struct TextBoxBlock with 22 elements"),
    # Charts.
    (without(CHART, "chart"), "missing field `chart`"),
    (without(CHART, "id", "chart"), "missing field `id`"),
    ({**CHART, "width": None}, "invalid type: null, expected f64"),
    ({**CHART, "relativeHeight": 3.0}, "invalid type: floating point `3.0`, expected u64"),
    ({**CHART, "relativeHeight": -3}, "invalid value: integer `-3`, expected u64"),
    ({**CHART, "behindDoc": 1}, "invalid type: integer `1`, expected a boolean"),
    ({**CHART, "position": "anchored"}, 'invalid type: string "anchored", expected struct ImageRunPosition'),
    ('{"kind":"chart","id":1,"chart":{},"width":1,"height":2,"height":2}', "duplicate field `height`"),
    (["chart", None, 7, {}, 100, 50] + [None] * 8, "invalid length 13, expected struct ChartBlock with 14 elements"),
]


@pytest.mark.parametrize("block, message", BLOCK_REFUSALS)
def test_block_refusals_stand_at_the_block_end(blank_document, block, message):
    assert refusal(blank_document, envelope_text(block)) == placed(message, len(PREFIX) + len(compact(block)))


CELL_EXTENT = {"blocks": [], "width": 100, "height": 20}
TABLE_EXTENT = {"kind": "table", "rows": [], "columnWidths": [], "totalWidth": 0, "totalHeight": 0}


def table_extent(*rows, **members):
    return {**TABLE_EXTENT, "rows": list(rows), **members}


MEASURES_THAT_READ = [
    TABLE_EXTENT,
    ["table", [], [], 0, 0],
    table_extent({"cells": [CELL_EXTENT, [[], 1, 2, None, None]], "height": 20}, [[], 0],
                 columnWidths=[100, 20.5]),
    table_extent({"cells": [{**CELL_EXTENT, "colSpan": 2, "rowSpan": None, "kind": [1]}], "height": 1}),
    table_extent({"cells": [{**CELL_EXTENT, "blocks": [{"kind": 4, **without(TABLE_EXTENT, "kind")},
                                                       {"kind": 0, "lines": [], "totalHeight": 1}, [12]]}],
                  "height": 1}),
]


@pytest.mark.parametrize("measure", MEASURES_THAT_READ)
def test_measures_that_read(blank_document, measure):
    reaches_pagination(blank_document, envelope_text(BREAK, measure))


MEASURE_REFUSALS = [
    (without(TABLE_EXTENT, "columnWidths"), "missing field `columnWidths`"),
    (without(TABLE_EXTENT, "rows", "totalHeight"), "missing field `rows`"),
    (table_extent(columnWidths=["1"]), 'invalid type: string "1", expected f64'),
    (table_extent("r"), 'invalid type: string "r", expected struct TableRowExtent'),
    (table_extent({"cells": [], "height": 1}, [[], 1, 2]), "invalid length 3, expected 2 elements in sequence"),
    (table_extent({"cells": [[[], 1, 2, None]], "height": 1}),
     "invalid length 4, expected struct TableCellExtent with 5 elements"),
    (table_extent({"cells": [{**CELL_EXTENT, "blocks": None}], "height": 1}),
     "invalid type: null, expected a sequence"),
    (table_extent({"cells": [{**CELL_EXTENT, "blocks": [{"kind": 4}]}], "height": 1}), "missing field `rows`"),
    (table_extent({"cells": [{**CELL_EXTENT, "blocks": [{"kind": -1}]}], "height": 1}),
     "invalid type: integer `-1`, expected variant identifier"),
    ('{"kind":"table","rows":[{"cells":[{"blocks":[],"width":1,"height":1,"colSpan":null,"colSpan":2}],"height":1}],'
     '"columnWidths":[],"totalWidth":0,"totalHeight":0}', "duplicate field `colSpan`"),
]


@pytest.mark.parametrize("measure, message", MEASURE_REFUSALS)
def test_measure_refusals_stand_past_the_entry(blank_document, measure, message):
    text = envelope_text(BREAK, measure)
    assert refusal(blank_document, text) == placed(message, len(text) - 2)


def nested_tables(count):
    """`count` tables, each but the innermost holding the next in its one cell."""
    block = {"kind": "table", "id": count, "rows": []}
    for level in range(count - 1, 0, -1):
        block = {"kind": "table", "id": level, "rows": [{"id": 1, "cells": [{"id": 1, "blocks": [block]}]}]}
    return block


def test_tables_nest_to_the_text_limit(blank_document):
    # Each table adds six levels (block, rows, row, cells, cell, blocks) to the four around the
    # first block: the 21st table's rows stand at level 125, and a row with a cell there reaches
    # the 128th level, at that cell's opening brace.
    reaches_pagination(blank_document, envelope_text(nested_tables(21)))
    deepest = envelope_text(nested_tables(21)).replace('"rows":[]', '"rows":[{"id":1,"cells":[]}]')
    reaches_pagination(blank_document, deepest)
    one_more = envelope_text(nested_tables(22))
    cell_brace = one_more.index('{"id":1,"blocks":[{"kind":"table","id":22')
    assert refusal(blank_document, one_more) == placed("recursion limit exceeded", cell_brace + 1)
