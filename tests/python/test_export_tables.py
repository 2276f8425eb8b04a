"""Tables in Document.export_structured on documents built with python-docx: the grid with its
spans and vertical merges against python-docx's own reading, nested cell stories, rows with
skipped grid columns, and the tracked row and cell changes a view cannot show."""
import io

import docx
import pytest
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls, qn
from docx.shared import Inches

import _quillmere_docx as qd

REFUSALS = {
    "markup rows": "Tracked row insertions and deletions cannot be attributed in the markup view.",
    "row property": "A tracked row property change alters the table's grid or header rows, which this view cannot "
                    "reconstruct.",
    "cell marker": "A tracked cell insertion, deletion or merge changes the table's grid, which this view cannot "
                   "reconstruct.",
    "cell property": "A tracked cell property change alters the table's merges, which this view cannot reconstruct.",
    "merge": "Vertically merged cells cross tracked row changes, which this view cannot reconstruct.",
}


def exported(d, view="accepted", **options):
    buf = io.BytesIO()
    d.save(buf)
    return qd.Document.open(buf.getvalue()).export_structured(revision_view=view, **options)


def first_table(result, kind="body"):
    story = next(s for s in result["stories"] if s["kind"] == kind)
    return next(b for b in story["blocks"] if b["kind"] in ("table", "unsupported"))


def cell_text(cell):
    return "\n".join("".join(i.get("text", "") for i in b["paragraph"]["inlines"])
                     for b in cell["blocks"] if "paragraph" in b)


def add_properties(element, tag, xml):
    """Appends the elements of `xml` to the w:trPr or w:tcPr of a row or cell element."""
    properties = element.find(qn(f"w:{tag}"))
    if properties is None:
        properties = parse_xml(f"<w:{tag} {nsdecls('w')}/>")
        element.insert(0, properties)
    for child in parse_xml(f"<w:{tag} {nsdecls('w')}>{xml}</w:{tag}>"):
        properties.append(child)


def merged_document():
    d = docx.Document()
    t = d.add_table(rows=4, cols=3)
    for r in range(4):
        for c in range(3):
            t.cell(r, c).text = f"{r}{c}"
    t.cell(0, 0).merge(t.cell(2, 0))
    t.cell(0, 1).merge(t.cell(0, 2))
    t.cell(1, 2).merge(t.cell(3, 2))
    return d, t


def test_merged_cells_agree_with_python_docx():
    d, t = merged_document()
    block = first_table(exported(d))
    table = block["table"]
    assert table["gridColumns"] == len(t.columns) == 3
    rows = table["rows"]
    assert [[(c["column"], c["gridSpan"], c["rowSpan"], c["verticalMerge"], c["mergeOrigin"]) for c in r["cells"]]
            for r in rows] == [
        [(0, 1, 3, "restart", None), (1, 2, 1, "none", None)],
        [(0, 1, 0, "continue", {"row": 0, "column": 0}), (1, 1, 1, "none", None), (2, 1, 3, "restart", None)],
        [(0, 1, 0, "continue", {"row": 0, "column": 0}), (1, 1, 1, "none", None),
         (2, 1, 0, "continue", {"row": 1, "column": 2})],
        [(0, 1, 1, "none", None), (1, 1, 1, "none", None), (2, 1, 0, "continue", {"row": 1, "column": 2})],
    ]
    for r in rows:
        for c in r["cells"]:
            if c["verticalMerge"] == "continue":
                assert (c["story"], c["blocks"], c["anchor"]) == (None, [], block["anchor"])
            else:
                assert c["anchor"] == {"kind": "paragraph", "story": c["story"], "paraId": c["story"] + ":p0"}

    # Every grid position names the cell that covers it; positions python-docx reads as one cell
    # are covered by one exported cell, which holds that cell's text.
    covering = {}
    for ri, r in enumerate(rows):
        for c in r["cells"]:
            origin = c["mergeOrigin"] or {"row": ri, "column": c["column"]}
            for column in range(c["column"], c["column"] + c["gridSpan"]):
                covering[ri, column] = (origin["row"], origin["column"])
    origins = {}
    for ri, r in enumerate(rows):
        for c in r["cells"]:
            if c["verticalMerge"] != "continue":
                origins[ri, c["column"]] = c
    for ri in range(len(t.rows)):
        for ci in range(len(t.columns)):
            for rj in range(len(t.rows)):
                for cj in range(len(t.columns)):
                    same = t.cell(ri, ci)._tc is t.cell(rj, cj)._tc
                    assert same == (covering[ri, ci] == covering[rj, cj]), (ri, ci, rj, cj)
            assert cell_text(origins[covering[ri, ci]]) == t.cell(ri, ci).text


def test_nested_cell_stories_down_to_the_nesting_bound():
    d = docx.Document()
    container = d
    for level in range(33):
        container = container.add_table(1, 1).cell(0, 0)
        container.paragraphs[0].text = f"level {level}"
    result = exported(d)
    block = result["stories"][0]["blocks"][0]
    block_id, story = "s0.b0", "body"
    for level in range(33):
        assert block["id"] == block_id
        cell = block["table"]["rows"][0]["cells"][0]
        story += ":t0:r0c0"
        assert cell["story"] == story
        if level == 32:
            break
        assert [b["kind"] for b in cell["blocks"]] == ["paragraph", "table", "paragraph"]
        assert cell_text(cell).split("\n")[0] == f"level {level}"
        block = cell["blocks"][1]
        block_id += ".r0.c0.b1"
    # The 33rd cell story is past the bound: no blocks, and one note on its table.
    assert cell["blocks"] == []
    assert [(x["code"], x["anchor"], x["message"]) for x in result["diagnostics"]] == [
        ("unsupported-content", block["anchor"], "Content nested more than 32 levels deep is not exported.")]


def test_rows_keep_their_skipped_grid_columns():
    d = docx.Document()
    t = d.add_table(rows=2, cols=2)
    add_properties(t.rows[1]._tr, "trPr", '<w:gridBefore w:val="1"/>')
    add_properties(t.rows[1]._tr, "trPr", '<w:gridAfter w:val="2"/>')
    add_properties(t.rows[0]._tr, "trPr", '<w:tblHeader/>')
    table = first_table(exported(d))["table"]
    assert [(r["header"], r["gridBefore"], r["gridAfter"], [c["column"] for c in r["cells"]])
            for r in table["rows"]] == [(True, 0, 0, [0, 1]), (False, 1, 2, [1, 2])]
    assert table["gridColumns"] == 5


def deleted_row_document(merge):
    d = docx.Document()
    t = d.add_table(rows=3, cols=2)
    for r in range(3):
        t.cell(r, 0).text = str(r)
    add_properties(t.rows[1]._tr, "trPr", '<w:del w:id="1" w:author="A"/>')
    if merge:
        t.cell(0, 1).merge(t.cell(1, 1))
    return d


@pytest.mark.parametrize("view, merge, texts, refusal", [
    ("accepted", False, ["0", "2"], None),
    ("original", False, ["0", "1", "2"], None),
    ("original", True, ["0", "1", "2"], None),
    ("markup", False, None, "markup rows"),
    ("accepted", True, None, "merge"),
])
def test_a_tracked_row_deletion_under_each_view(view, merge, texts, refusal):
    result = exported(deleted_row_document(merge), view)
    block = first_table(result)
    notes = [(x["code"], x["message"]) for x in result["diagnostics"]]
    if refusal:
        assert block["kind"] == "unsupported" and block["element"] == "w:tbl"
        assert notes[0] == ("unsupported-revision", REFUSALS[refusal])
        return
    assert [cell_text(r["cells"][0]) for r in block["table"]["rows"]] == texts
    if view == "accepted":
        assert notes == [("revision-content-excluded", "Pending deletions are excluded from the accepted view.")]


@pytest.mark.parametrize("where, xml, view, refusal", [
    ("tcPr", '<w:cellIns w:id="2" w:author="A"/>', "accepted", None),
    ("tcPr", '<w:cellIns w:id="2" w:author="A"/>', "original", "cell marker"),
    ("tcPr", '<w:cellDel w:id="2" w:author="A"/>', "accepted", "cell marker"),
    ("tcPr", '<w:cellMerge w:id="2" w:author="A" w:vMerge="rest"/>', "markup", "cell marker"),
    ("tcPr", '<w:tcPrChange w:id="3" w:author="A"><w:tcPr><w:gridSpan w:val="2"/></w:tcPr></w:tcPrChange>',
     "markup", "cell property"),
    ("tcPr", '<w:tcPrChange w:id="3" w:author="A"><w:tcPr><w:gridSpan w:val="2"/></w:tcPr></w:tcPrChange>',
     "accepted", None),
    ("trPr", '<w:trPrChange w:id="4" w:author="A"><w:trPr><w:gridBefore w:val="1"/></w:trPr></w:trPrChange>',
     "original", "row property"),
    ("trPr", '<w:ins w:id="5" w:author="A"/>', "markup", "markup rows"),
    ("trPr", '<w:ins w:id="5" w:author="A"/>', "original", None),
])
def test_tracked_cell_and_row_changes(where, xml, view, refusal):
    d = docx.Document()
    t = d.add_table(rows=2, cols=2)
    add_properties(t.cell(1, 1)._tc if where == "tcPr" else t.rows[1]._tr, where, xml)
    result = exported(d, view)
    block = first_table(result)
    notes = [x for x in result["diagnostics"] if x["code"] == "unsupported-revision"]
    if refusal is None:
        assert block["kind"] == "table" and notes == []
    else:
        assert (block["kind"], block["element"]) == ("unsupported", "w:tbl")
        assert [(x["anchor"], x["message"]) for x in notes] == [(block["anchor"], REFUSALS[refusal])]


def test_a_table_without_rows_keeps_its_grid():
    d = docx.Document()
    t = d.add_table(rows=1, cols=2)
    t._tbl.remove(t._tbl.tr_lst[0])
    result = exported(d)
    assert first_table(result)["table"] == {"gridColumns": 2, "rows": []}
    assert result["diagnostics"] == []


def test_a_continuation_no_cell_starts_is_a_cell_of_its_own():
    d = docx.Document()
    t = d.add_table(rows=2, cols=1)
    t.cell(1, 0).text = "kept"
    add_properties(t.cell(1, 0)._tc, "tcPr", "<w:vMerge/>")
    result = exported(d)
    block = first_table(result)
    stray = block["table"]["rows"][1]["cells"][0]
    assert (stray["verticalMerge"], stray["rowSpan"], stray["mergeOrigin"], cell_text(stray)) == (
        "none", 1, None, "kept")
    assert [(x["code"], x["anchor"], x["message"]) for x in result["diagnostics"]] == [
        ("unsupported-content", block["anchor"],
         "The cell at row 1, column 0 continues a vertical merge no cell above starts, so it is exported as a cell "
         "of its own.")]


def test_cells_of_a_comment_table_have_their_blocks_but_no_story():
    d = docx.Document()
    p = d.add_paragraph("commented")
    comment = d.add_comment(p.runs, text="note", author="A")
    t = comment.add_table(2, 2, Inches(2))
    t.cell(0, 0).text = "in comment"
    t.cell(0, 0).merge(t.cell(1, 0))
    result = exported(d, stories=["comments"])
    rows = first_table(result, "comment")["table"]["rows"]
    assert [[(c["story"], c["rowSpan"], c["verticalMerge"]) for c in r["cells"]] for r in rows] == [
        [(None, 2, "restart"), (None, 1, "none")], [(None, 0, "continue"), (None, 1, "none")]]
    assert cell_text(rows[0]["cells"][0]) == "in comment"
