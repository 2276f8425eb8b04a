"""Document.layout paginates a measured envelope into a Layout: the result's JSON written once,
its page count, a dict view and a file writer. Refusals: ValueError for an envelope that does not
read, LayoutError for one that pagination refuses, OSError from write; none of them changes the
Document or leaves a Layout or a half-written file behind."""
import json
import os
import pathlib
import subprocess
import sys
import threading

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import _quillmere_docx as qd
from conftest import MINIMAL_DOCUMENT, package

ONE_PAGE = ('{"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[],"margins":{"top":96.0,'
            '"right":96.0,"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0},"size":{"w":816.0,"h":1056.0}}]}')

ONE_PARAGRAPH = ('{"measured":[{"block":{"kind":"paragraph","id":"p1","pmStart":0,"pmEnd":3,"runs":[{"kind":"text",'
                 '"text":"ab","pmStart":1,"pmEnd":3}]},"measure":{"kind":"paragraph","lines":[{"headRun":0,'
                 '"headChar":0,"tailRun":0,"tailChar":2,"width":10,"ascent":8,"descent":2,"lineHeight":12}],'
                 '"totalHeight":12}}]}')
ONE_PARAGRAPH_LAID_OUT = (
    '{"pageSize":{"w":816.0,"h":1056.0},"pages":[{"number":1,"fragments":[{"kind":"paragraph","blockId":"p1",'
    '"x":96.0,"y":96.0,"width":624.0,"pmStart":0.0,"pmEnd":3.0,"fromLine":0,"toLine":1,"height":12.0,'
    '"carriedFromPrev":false,"carriedToNext":false,"resolvedLines":[{"segments":[{"run":{"kind":"text",'
    '"text":"ab","pmStart":1.0,"pmEnd":3.0},"text":"ab"}]}]}],"margins":{"top":96.0,"right":96.0,'
    '"bottom":96.0,"left":96.0,"header":96.0,"footer":96.0},"size":{"w":816.0,"h":1056.0}}]}')


def text_run(text, start):
    return {"kind": "text", "text": text, "pmStart": start, "pmEnd": start + len(text)}


def line(head_run, tail_run, tail_char, height=20):
    return {"headRun": head_run, "headChar": 0, "tailRun": tail_run, "tailChar": tail_char, "width": 100,
            "ascent": 8, "descent": 2, "lineHeight": height}


def paragraph(block_id, lines=1, height=20, **attrs):
    """A one-run paragraph of `lines` lines of `height` px."""
    block = {"kind": "paragraph", "id": block_id, "runs": [text_run("text", 0)]}
    if attrs:
        block["attrs"] = attrs
    return {"block": block, "measure": {"kind": "paragraph", "lines": [line(0, 0, 4, height)] * lines,
                                        "totalHeight": lines * height}}


def envelope(*entries, **options):
    out = {"measured": list(entries)}
    if options:
        out["options"] = options
    return out


def snapshot(document):
    return document.text, document.author, document.origin, document.timestamp, document.paragraph_ids


class Str(str):
    pass


# ---- Reading the envelope ----

EDGE_ROWS = [
    # (input, raised class or None when it lays out as the empty envelope, part of the message)
    ("", ValueError, "invalid layout input: EOF while parsing a value at line 1 column 0"),
    ("   ", ValueError, "invalid layout input: EOF while parsing a value at line 1 column 3"),
    ({"measured": []}, None, None),
    ({"measured": [], "options": {}}, None, None),
    (Str('{"measured":[]}'), None, None),
    ({"options": {}}, ValueError, "missing field `measured`"),
    ('{"measured":[],"measured":[]}', ValueError, "duplicate field `measured`"),
    ({"measured": [], "extra": {"any": [1, None, "x"]}, "more": 3.5}, None, None),
    ("[[]]", None, None),
    ("[]", ValueError, "struct Input with 2 elements"),
    ('{"measured":[]} x', ValueError, "trailing characters"),
    ({"measured": [], "x": float("nan")}, ValueError, "invalid layout input: "),
    ({"measured": [], "x": b"bytes"}, TypeError, "not JSON serializable"),
    ("\ud800", ValueError, "invalid layout input: "),
]


@pytest.mark.parametrize("sent, raised, message", EDGE_ROWS)
def test_envelope_edges(blank_document, sent, raised, message):
    if raised is None:
        assert blank_document.layout(sent).json == ONE_PAGE
        return
    with pytest.raises(raised) as info:
        blank_document.layout(sent)
    assert type(info.value) is raised
    assert message in str(info.value)


def test_the_argument_binds_by_position_or_name(blank_document):
    assert blank_document.layout(input={"measured": []}).json == ONE_PAGE
    with pytest.raises(TypeError):
        blank_document.layout()
    with pytest.raises(TypeError):
        blank_document.layout({"measured": []}, {})


# ---- The Layout ----

def test_goldens(blank_document):
    empty = blank_document.layout({"measured": []})
    assert empty.json == ONE_PAGE
    assert repr(empty) == "Layout(pages=1)"
    assert blank_document.layout(ONE_PARAGRAPH).json == ONE_PARAGRAPH_LAID_OUT
    assert blank_document.layout(json.loads(ONE_PARAGRAPH)).json == ONE_PARAGRAPH_LAID_OUT


def test_accessors_make_new_objects_and_nothing_can_be_set(blank_document):
    layout = blank_document.layout(ONE_PARAGRAPH)
    first, second = layout.json, layout.json
    assert first == second and first is not second
    a, b = layout.to_dict(), layout.to_dict()
    assert a == b == json.loads(ONE_PARAGRAPH_LAID_OUT) and a is not b
    a["pages"].clear()
    assert layout.to_dict() == b
    for name in ("json", "pages", "display_list"):
        with pytest.raises(AttributeError):
            setattr(layout, name, None)
    with pytest.raises(TypeError):
        type(layout)()


def test_page_count_and_key_order(blank_document):
    tall = envelope(paragraph("p", lines=100), paragraph("q", lines=3), {"block": {"kind": "pageBreak", "id": 9},
                                                                        "measure": {"kind": "pageBreak"}},
                    paragraph("r"), columns={"count": 2, "gap": 48}, pageGap=24)
    layout = blank_document.layout(tall)
    result = layout.to_dict()
    assert len(layout) == layout.pages == len(result["pages"]) > 2
    assert [page["number"] for page in result["pages"]] == list(range(1, layout.pages + 1))
    assert list(result) == ["pageSize", "pages", "columns", "pageGap"]
    assert result["columns"] == {"count": 2.0, "gap": 48.0}
    assert repr(layout) == f"Layout(pages={layout.pages})"
    assert list(blank_document.layout(envelope(pageGap=0)).to_dict()) == ["pageSize", "pages", "pageGap"]


def test_the_same_envelope_gives_the_same_layout_on_any_document(blank_document):
    other = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT.replace(
        b"<w:body/>", b"<w:body><w:p><w:r><w:t>other</w:t></w:r></w:p></w:body>"))]))
    sent = envelope(paragraph("p", lines=60), paragraph("q", lines=2, keepNext=True), paragraph("r"))
    assert blank_document.layout(sent).json == other.layout(sent).json == other.layout(json.dumps(sent)).json


def test_a_layout_outlives_its_document():
    document = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
    layout = document.layout(ONE_PARAGRAPH)
    del document
    assert layout.json == ONE_PARAGRAPH_LAID_OUT and layout.pages == 1


# ---- Writing ----

def test_write(blank_document, tmp_path):
    layout = blank_document.layout(ONE_PARAGRAPH)
    target = tmp_path / "layout.json"
    target.write_bytes(b"x" * 10_000)
    assert layout.write(str(target)) is None
    assert target.read_bytes() == ONE_PARAGRAPH_LAID_OUT.encode()
    fresh = tmp_path / "fresh.json"
    old = os.umask(0o027)
    try:
        layout.write(pathlib.Path(fresh))
    finally:
        os.umask(old)
    assert fresh.read_text() == ONE_PARAGRAPH_LAID_OUT
    assert fresh.stat().st_mode & 0o777 == 0o640


def test_write_refusals(blank_document, tmp_path):
    layout = blank_document.layout({"measured": []})
    with pytest.raises(OSError) as info:
        layout.write(str(tmp_path / "a\0b"))
    assert type(info.value) is OSError
    assert (info.value.errno, info.value.strerror) == (None, "file name contained an unexpected NUL byte")
    with pytest.raises(TypeError) as info:
        layout.write(str(tmp_path / "b").encode())
    assert info.value.__notes__ == ["while processing 'path'"]
    missing = str(tmp_path / "no" / "such.json")
    with pytest.raises(FileNotFoundError) as info:
        layout.write(missing)
    assert info.value.filename == missing
    assert not (tmp_path / "no").exists()
    with pytest.raises(IsADirectoryError):
        layout.write(tmp_path)
    assert sorted(os.listdir(tmp_path)) == []


# ---- Pagination's refusals ----

def measured(block, measure):
    return envelope({"block": block, "measure": measure})


PARAGRAPH_EXTENT = {"kind": "paragraph", "lines": [], "totalHeight": 0}
IMAGE_EXTENT = {"kind": "image", "width": 10, "height": 10}
SIZED = {"width": 10, "height": 10}
SHAPE = {"kind": "shape", "shapeType": "rect", "geometryPath": [], "children": []}
SECTION = {"kind": "sectionBreak", "id": "s", "type": "nextPage"}

REFUSALS = [
    (envelope(pageSize={"w": 816, "h": 1056}, margins={"top": 96, "right": 416, "bottom": 96, "left": 400}),
     "invalid: layoutDocument: page size and margins yield no content area"),
    (envelope(pageSize={"w": 816, "h": 192}),
     "invalid: Paginator: page size and margins yield no content area"),
    # A break states the page of the section it ends: the second section's leaves no room.
    (envelope(paragraph("p"), {"block": SECTION, "measure": {"kind": "sectionBreak"}}, paragraph("q"),
              {"block": dict(SECTION, pageSize={"w": 816, "h": 100}), "measure": {"kind": "sectionBreak"}}),
     "invalid: Paginator: section page size and margins yield no content area"),
    (envelope(paragraph("p"), measured({"kind": "Paragraph", "id": "x"}, PARAGRAPH_EXTENT)["measured"][0]),
     "unsupported: unknown block kind"),
    (measured({"kind": "paragraph", "id": "p", "runs": [text_run("a", 0), {"kind": "sparkle"}]},
              {"kind": "paragraph", "lines": [line(0, 0, 1)], "totalHeight": 20}),
     "unsupported: unknown run kind"),
    (measured({"kind": "paragraph", "id": "p", "runs": []}, IMAGE_EXTENT),
     "invalid: layoutParagraph: expected paragraph measure"),
    (measured({"kind": "table", "id": "t", "rows": []}, PARAGRAPH_EXTENT),
     "invalid: layoutTable: expected table measure"),
    (measured({"kind": "image", "id": "i", "src": "a.png", **SIZED}, PARAGRAPH_EXTENT),
     "invalid: layoutImage: expected image measure"),
    (measured({**SHAPE, "id": "s", **SIZED}, IMAGE_EXTENT),
     "invalid: layoutShape: expected shape measure"),
    (measured({"kind": "chart", "id": "c", "chart": {}, **SIZED}, IMAGE_EXTENT),
     "invalid: layoutChart: expected chart measure"),
    (measured({"kind": "textBox", "id": "b", "width": 10, "content": []}, IMAGE_EXTENT),
     "invalid: layoutTextBox: expected textBox measure"),
    (measured({"kind": "table", "id": "t", "rows": [], "floating": {}},
              {"kind": "table", "rows": [], "columnWidths": [], "totalWidth": 0, "totalHeight": 0}),
     "invalid: floating table without measurable rows"),
]


@pytest.mark.parametrize("sent, message", REFUSALS)
def test_pagination_refusals(blank_document, sent, message):
    before = snapshot(blank_document)
    for form in (sent, json.dumps(sent)):
        with pytest.raises(qd.LayoutError) as info:
            blank_document.layout(form)
        assert str(info.value) == message
        assert isinstance(info.value, qd.DocxError)
    assert snapshot(blank_document) == before


# ---- Threads ----

def long_envelope(paragraphs, seed):
    return envelope(*(paragraph(f"p{i}", lines=1 + (i * seed) % 7, height=10 + (i + seed) % 13,
                                keepNext=(i % 11 == 0), widowControl=(i % 3 != 0))
                      for i in range(paragraphs)))


def test_two_threads_on_one_document_get_what_one_thread_gets(blank_document):
    envelopes = [json.dumps(long_envelope(4000, seed)) for seed in (3, 5)]
    alone = [blank_document.layout(text).json for text in envelopes]
    results = [None, None]
    start = threading.Barrier(2)

    def lay_out(k):
        start.wait()
        for _ in range(3):
            results[k] = blank_document.layout(envelopes[k]).json
            assert results[k] == alone[k]

    threads = [threading.Thread(target=lay_out, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == alone


def test_a_setter_is_refused_while_another_thread_paginates(blank_document):
    text = json.dumps(long_envelope(40_000, 7))
    seen = None
    for _ in range(20):
        worker = threading.Thread(target=blank_document.layout, args=(text,))
        worker.start()
        while worker.is_alive() and seen is None:
            try:
                blank_document.author = "someone"
            except RuntimeError as error:
                seen = str(error)
        worker.join()
        if seen is not None:
            break
    assert seen == "Already borrowed"


# ---- Memory ----

MEMORY_CHILD = r"""
import json, resource, sys
import _quillmere_docx as qd
from conftest import MINIMAL_DOCUMENT, package

doc = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
runs = 20000
block = {"kind": "paragraph", "id": "p", "pmStart": 0, "pmEnd": runs,
         "runs": [{"kind": "text", "text": "a", "pmStart": i, "pmEnd": i + 1} for i in range(runs)]}
every_run = {"headRun": 0, "headChar": 0, "tailRun": runs - 1, "tailChar": 1, "width": 10, "ascent": 8,
             "descent": 2, "lineHeight": 12}
huge = json.dumps({"measured": [{"block": block, "measure": {"kind": "paragraph", "lines": [every_run] * runs,
                                                             "totalHeight": 12 * runs}}]})
resource.setrlimit(resource.RLIMIT_AS, (2 << 30, resource.getrlimit(resource.RLIMIT_AS)[1]))
try:
    doc.layout(huge)
    print("laid out")
except MemoryError:
    with open("/proc/self/status") as status:
        peak = next(int(l.split()[1]) * 1024 for l in status if l.startswith("VmHWM:"))
    print(json.dumps({"memory_error": True, "peak": peak, "small": doc.layout({"measured": []}).pages}))
"""


def test_a_result_too_large_for_memory_raises_memory_error_before_it_is_written():
    here = pathlib.Path(__file__).parent
    completed = subprocess.run([sys.executable, "-c", MEMORY_CHILD], capture_output=True, text=True, timeout=300,
                               cwd=here, env=dict(os.environ, PYTHONPATH=str(here)))
    assert completed.returncode == 0, completed.stderr[-2000:]
    report = json.loads(completed.stdout)
    # More than 10 GB of text was due; the child never held more than a fraction of its 2 GiB.
    assert report["memory_error"] and report["small"] == 1
    assert report["peak"] < 1 << 30, report


# ---- Any envelope ----

whole = st.integers(min_value=0, max_value=400)
SECTION_KINDS = ["continuous", "nextPage", "evenPage", "oddPage", "nextColumn"]
column_layouts = st.builds(lambda count, gap: {"count": count, "gap": gap}, st.integers(0, 3), st.integers(0, 60))


@st.composite
def paragraphs(draw, block_id):
    runs = [text_run(draw(st.text("ab \t\"é😀", max_size=6)), 2 * k) for k in range(draw(st.integers(0, 3)))]
    if draw(st.booleans()) and runs:
        runs.insert(1, draw(st.sampled_from([{"kind": "tab", "width": 36, "pmStart": 1},
                                             {"kind": "lineBreak", "pmStart": 1},
                                             {"kind": "field", "fieldType": "PAGE", "pmStart": 1}])))
    last = max(len(runs) - 1, 0)
    lines = [{"headRun": draw(st.integers(0, last + 1)), "headChar": draw(st.integers(0, 3)),
              "tailRun": draw(st.integers(0, last + 1)), "tailChar": draw(st.integers(0, 6)),
              "width": draw(whole), "ascent": 8, "descent": 2, "lineHeight": draw(st.integers(0, 300))}
             for _ in range(draw(st.integers(0, 12)))]
    attrs = draw(st.fixed_dictionaries({}, optional={
        "keepNext": st.booleans(), "keepLines": st.booleans(), "widowControl": st.booleans(),
        "pageBreakBefore": st.booleans(), "contextualSpacing": st.booleans(), "styleId": st.sampled_from(["A", "B"]),
        "spacing": st.fixed_dictionaries({}, optional={"before": whole, "after": whole})}))
    block = {"kind": "paragraph", "id": block_id, "runs": runs, "pmStart": 0, "pmEnd": 2 * len(runs)}
    if attrs:
        block["attrs"] = attrs
    return block, {"kind": "paragraph", "lines": lines, "totalHeight": sum(l["lineHeight"] for l in lines)}


@st.composite
def tables(draw, block_id):
    """Rows of one cell holding a paragraph of a few lines, so that a row can be cut between them."""
    rows, extent_rows = [], []
    for r in range(draw(st.integers(0, 5))):
        lines = [line(0, 0, 4, draw(st.integers(1, 300))) for _ in range(draw(st.integers(0, 4)))]
        height = sum(l["lineHeight"] for l in lines)
        cell_paragraph = {"kind": "paragraph", "id": f"{block_id}.{r}", "runs": [text_run("text", 0)]}
        rows.append({"id": r, "cells": [{"id": f"{block_id}.{r}", "blocks": [cell_paragraph]}],
                     "isHeader": draw(st.booleans()), "cantSplit": draw(st.booleans())})
        extent_rows.append({"cells": [{"blocks": [{"kind": "paragraph", "lines": lines, "totalHeight": height}],
                                       "width": 300, "height": height}], "height": height})
    block = {"kind": "table", "id": block_id, "rows": rows}
    if draw(st.booleans()):
        block["floating"] = draw(st.fixed_dictionaries({}, optional={
            "vertAnchor": st.sampled_from(["page", "text", "margin"]), "tblpY": whole, "tblpX": whole,
            "tblpXSpec": st.sampled_from(["right", "inside", "outside"]), "bottomFromText": whole}))
    return block, {"kind": "table", "rows": extent_rows, "columnWidths": [300], "totalWidth": 300,
                   "totalHeight": sum(r["height"] for r in extent_rows)}


@st.composite
def objects(draw, block_id):
    kind = draw(st.sampled_from(["image", "chart", "textBox", "shape"]))
    size = {"width": draw(whole), "height": draw(st.integers(0, 1200))}
    block = {"kind": kind, "id": block_id, "pmStart": 0, "pmEnd": 1, **size}
    if kind == "image":
        block["src"] = "a.png"
    if kind == "shape":
        block.update(shapeType="rect", geometryPath=[], children=[])
    if kind == "image" and draw(st.booleans()):
        block["anchor"] = draw(st.fixed_dictionaries({"isAnchored": st.booleans()}, optional={
            "offsetH": whole, "offsetV": whole, "behindDoc": st.booleans(), "allowOverlap": st.booleans()}))
    if kind == "chart":
        block["chart"] = {}
    if kind == "textBox":
        block["content"] = []
        block["wrapType"] = draw(st.sampled_from(["square", "inline", "behind"]))
    measure = {"kind": kind, **size}
    if kind in ("shape", "textBox"):
        measure["innerMeasures"] = []
    return block, measure


@st.composite
def breaks(draw, block_id):
    kind = draw(st.sampled_from(["pageBreak", "columnBreak", "sectionBreak"]))
    block = {"kind": kind, "id": block_id}
    if kind == "sectionBreak":
        block["type"] = draw(st.sampled_from(SECTION_KINDS))
        if draw(st.booleans()):
            block["columns"] = draw(column_layouts)
        if draw(st.booleans()):
            block["pageSize"] = {"w": draw(st.integers(300, 1000)), "h": draw(st.integers(150, 1200))}
    return block, {"kind": kind}


@st.composite
def envelopes(draw):
    makers = [paragraphs, paragraphs, paragraphs, tables, objects, breaks]
    entries = []
    for k in range(draw(st.integers(0, 14))):
        block, measure = draw(draw(st.sampled_from(makers))(f"b{k}"))
        entries.append({"block": block, "measure": measure})
    options = draw(st.fixed_dictionaries({}, optional={
        "pageSize": st.builds(lambda w, h: {"w": w, "h": h}, st.integers(150, 1000), st.integers(150, 1200)),
        "columns": column_layouts, "pageGap": whole,
        "bodyBreakType": st.sampled_from(SECTION_KINDS)}))
    return {"measured": entries, "options": options}


def check_invariants(sent, result):
    pages = result["pages"]
    assert [page["number"] for page in pages] == list(range(1, len(pages) + 1)) and pages
    placed = {}
    for page in pages:
        for fragment in page["fragments"]:
            placed.setdefault(fragment["blockId"], []).append(fragment)
    for entry in sent["measured"]:
        block, measure = entry["block"], entry["measure"]
        fragments = placed.get(block["id"], [])
        if block["kind"] == "paragraph":
            lines = len(measure["lines"])
            covered = [(f["fromLine"], f["toLine"]) for f in fragments]
            assert [a for a, b in covered] == [0] + [b for a, b in covered][:-1], covered
            assert covered[-1][1] == lines
            for f in fragments:
                if lines:
                    assert (f["carriedFromPrev"], f["carriedToNext"]) == (f["fromLine"] > 0, f["toLine"] < lines)
        elif block["kind"] == "table" and block["rows"]:
            assert fragments[0]["rowStart"] == 0 and "clipTop" not in fragments[0]
            for before, after in zip(fragments, fragments[1:]):
                if "clipBottom" in before:
                    assert (after["rowStart"], after.get("clipTop")) == (before["rowEnd"] - 1, before["clipBottom"])
                else:
                    assert after["rowStart"] == before["rowEnd"] and "clipTop" not in after
            assert fragments[-1]["rowEnd"] == len(measure["rows"])


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
@given(envelopes())
def test_any_envelope_lays_out_or_is_refused(sent):
    document = qd.Document.open(package([("word/document.xml", MINIMAL_DOCUMENT)]))
    try:
        layout = document.layout(sent)
    except (ValueError, qd.LayoutError):
        return
    result = layout.to_dict()
    assert len(layout) == layout.pages == len(result["pages"])
    check_invariants(sent, result)
