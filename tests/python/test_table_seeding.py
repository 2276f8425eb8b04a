"""Spans and vertical merges of seeded tables checked against python-docx's own grid.

Tables are built with python-docx and merged with `cell.merge`; their JSON form is written
here from the table's XML (gridSpan and vMerge of every w:tc), seeded through the test hook,
and each seeded cell's colspan and rowspan compared with the grid python-docx reports.
"""
import json

import pytest

import _quillmere_docx as qd

docx = pytest.importorskip("docx")
from docx.oxml.ns import qn  # noqa: E402


@pytest.fixture
def seed_table():
    hook = getattr(qd, "_seed_table_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return lambda request: hook(json.dumps(request))


def table_json(table):
    """The model's JSON form of a python-docx table, each cell's content naming its w:tc."""
    rows = []
    for r, tr in enumerate(table._tbl.tr_lst):
        cells = []
        for i, tc in enumerate(tr.tc_lst):
            formatting = {}
            if tc.grid_span != 1:
                formatting["gridSpan"] = tc.grid_span
            if tc.vMerge is not None:
                formatting["vMerge"] = str(tc.vMerge)
            cell = {"content": [{"type": "paragraph", "id": f"{r}:{i}", "content": []}]}
            if formatting:
                cell["formatting"] = formatting
            cells.append(cell)
        rows.append({"cells": cells})
    widths = [int(col.get(qn("w:w"))) for col in table._tbl.tblGrid.gridCol_lst]
    return {"rows": rows, "columnWidths": widths}


def python_docx_spans(table):
    """Per origin w:tc, as "row:index": the grid rows and columns python-docx places it on."""
    names = {}
    keep = []
    for r, tr in enumerate(table._tbl.tr_lst):
        for i, tc in enumerate(tr.tc_lst):
            keep.append(tc)
            names[id(tc)] = f"{r}:{i}"
    places = {}
    for r in range(len(table.rows)):
        for c in range(len(table.columns)):
            name = names[id(table.cell(r, c)._tc)]
            rows, columns = places.setdefault(name, (set(), set()))
            rows.add(r)
            columns.add(c)
    return {name: (len(rows), len(columns)) for name, (rows, columns) in places.items()}


def seeded_spans(seeded):
    out = {}
    for row in seeded["rows"]:
        for cell in row["cells"]:
            attributes = cell["attributes"]
            assert isinstance(attributes["colspan"], float)
            out[cell["content"][0]["id"]] = (attributes["rowspan"], int(attributes["colspan"]))
    return out


def merged(rows, columns, merges):
    document = docx.Document()
    table = document.add_table(rows=rows, cols=columns)
    for (r0, c0), (r1, c1) in merges:
        table.cell(r0, c0).merge(table.cell(r1, c1))
    return table


CASES = [
    ("no merges", 3, 3, []),
    ("horizontal", 3, 4, [((0, 0), (0, 1)), ((1, 1), (1, 3))]),
    ("vertical", 4, 3, [((0, 0), (2, 0)), ((1, 2), (3, 2))]),
    ("rectangle", 4, 4, [((1, 1), (2, 2))]),
    ("mixed", 5, 4, [((0, 0), (0, 3)), ((1, 0), (4, 0)), ((1, 1), (2, 2)), ((3, 2), (4, 3))]),
    ("stacked merges in one column", 5, 2, [((0, 0), (1, 0)), ((2, 0), (4, 0))]),
]


@pytest.mark.parametrize("name,rows,columns,merges", CASES, ids=[c[0] for c in CASES])
def test_spans_agree_with_python_docx(seed_table, name, rows, columns, merges):
    table = merged(rows, columns, merges)
    seeded = seed_table({"table": table_json(table)})
    assert seeded_spans(seeded) == python_docx_spans(table)
    # python-docx gives every column the same width, so a cell's share is its span's.
    for row in seeded["rows"]:
        for cell in row["cells"]:
            attributes = cell["attributes"]
            expected = int(attributes["colspan"] * 100 / columns + 0.5)
            assert (attributes["width"], attributes["widthType"]) == (expected, "pct")


def test_a_merge_across_the_whole_row_stands_on_its_own(seed_table):
    # python-docx sees one cell over two rows; a row made only of continuations would vanish,
    # so seeding keeps it as a cell of its own and both rows show a cell of one row.
    table = merged(2, 2, [((0, 0), (1, 1))])
    assert python_docx_spans(table) == {"0:0": (2, 2)}
    assert seeded_spans(seed_table({"table": table_json(table)})) == {"0:0": (1, 2), "1:0": (1, 2)}


def test_the_hook_reads_styles_and_theme(seed_table):
    seeded = seed_table({
        "table": {"formatting": {"styleId": "Grid"},
                  "rows": [{"cells": [{"formatting": {"shading": {"fill": {"themeColor": "accent1", "themeTint": "99"}}}}]}]},
        "styles": [{"styleId": "Grid", "type": "table", "basedOn": "Base", "pPr": {"jc": "center"}},
                   {"styleId": "Base", "type": "table"}],
        "theme": {"colorScheme": {"accent1": "4472C4"}},
        "compatibilityMode": 15,
    })
    assert seeded["attributes"]["_originalFormatting"]["styleCascade"] == {
        "selectedStyleId": "Grid", "basedOnStyleIds": ["Base"]}
    assert seeded["attributes"]["compatibilityMode"] == 15
    cell = seeded["rows"][0]["cells"][0]
    assert cell["attributes"]["backgroundColor"] == "8FAADC"
    assert cell["conditionalFormat"] == {"jc": "center"}


def test_the_hook_refuses_text_that_is_not_json():
    hook = getattr(qd, "_seed_table_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    with pytest.raises(ValueError, match="invalid table seeding input"):
        hook("{")
