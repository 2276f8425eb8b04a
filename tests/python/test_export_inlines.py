"""The inlines of exported paragraphs: their text against python-docx's reading, breaks that the
editing document does not hold put back inside the text they cut, and ranges counted in the view
each piece belongs to."""
import io

import docx
import pytest
from docx.enum.text import WD_BREAK

import _quillmere_docx as qd
from conftest import package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
VIEWS = ["accepted", "original", "markup"]


def built():
    d = docx.Document()
    d.add_paragraph("")
    d.add_paragraph("\t")
    d.add_paragraph("\t\tx\t")
    p = d.add_paragraph()
    r = p.add_run("ab")
    r.add_break(WD_BREAK.PAGE)
    r.add_text("cd")
    r.add_break(WD_BREAK.COLUMN)
    r.add_text("e\tf")
    p = d.add_paragraph("x\U0001F600")
    p.add_run().add_break(WD_BREAK.PAGE)
    p.add_run("y\U0001F601\tz").italic = True
    p = d.add_paragraph("line\none")
    p.add_run().add_tab()
    p.add_run("  spaced  ").bold = True
    d.add_paragraph("d\u00e9j\u00e0 vu \u2014 \u4e2d\u6587 ")
    buf = io.BytesIO()
    d.save(buf)
    return d, qd.Document.open(buf.getvalue())


def joined(block):
    # python-docx reads a line break as a newline and a page or column break as nothing.
    def piece(i):
        if i["kind"] == "break":
            return "\n" if i["breakType"] == "line" else ""
        return {"text": i.get("text"), "tab": "\t"}.get(i["kind"], "")
    return "".join(piece(i) for i in block["paragraph"]["inlines"])


def summary(block):
    def anchor(a):
        return (a["view"], a["start"]["offset"], a["end"]["offset"]) if a["kind"] == "range" else a["kind"]
    return [(i["kind"], i.get("text") or i.get("breakType"), anchor(i["anchor"]),
             [(r["kind"], r["id"]) for r in i["revisions"]]) for i in block["paragraph"]["inlines"]]


def exported(body, view):
    xml = f'<w:document xmlns:w="{W}"><w:body>{body}</w:body></w:document>'.encode()
    return qd.Document.open(package([("word/document.xml", xml)])).export_structured(revision_view=view)


@pytest.mark.parametrize("view", VIEWS)
def test_joined_text_inlines_match_python_docx(view):
    d, doc = built()
    result = doc.export_structured(revision_view=view)
    assert [joined(b) for b in result["stories"][0]["blocks"]] == [p.text for p in d.paragraphs]
    assert result["diagnostics"] == [] and not result["truncated"]


def test_breaks_cut_the_text_they_stood_in():
    _, doc = built()
    blocks = doc.export_structured(revision_view="accepted")["stories"][0]["blocks"]
    assert summary(blocks[3]) == [
        ("text", "ab", ("accepted", 0, 2), []),
        ("break", "page", "paragraph", []),
        ("text", "cd", ("accepted", 2, 4), []),
        ("break", "column", "paragraph", []),
        ("text", "e", ("accepted", 4, 5), []),
        ("tab", None, ("accepted", 5, 6), []),
        ("text", "f", ("accepted", 6, 7), []),
    ]
    # Astral characters count two units on both sides of the break, and the text stays whole.
    assert summary(blocks[4]) == [
        ("text", "x\U0001F600", ("accepted", 0, 3), []),
        ("break", "page", "paragraph", []),
        ("text", "y\U0001F601", ("accepted", 3, 6), []),
        ("tab", None, ("accepted", 6, 7), []),
        ("text", "z", ("accepted", 7, 8), []),
    ]
    para_id = blocks[4]["anchor"]["paraId"]
    assert {i["anchor"]["paraId"] if i["anchor"]["kind"] == "paragraph" else i["anchor"]["start"]["paraId"]
            for i in blocks[4]["paragraph"]["inlines"]} == {para_id}


TRACKED = (
    '<w:p><w:r><w:t xml:space="preserve">keep </w:t></w:r>'
    '<w:ins w:id="1" w:author="A"><w:r><w:t>new</w:t></w:r></w:ins>'
    '<w:del w:id="2" w:author="B"><w:r><w:delText>old</w:delText></w:r></w:del>'
    '<w:r><w:t xml:space="preserve"> tail</w:t></w:r></w:p>'
    '<w:p><w:r><w:t>a</w:t></w:r><w:ins w:id="3" w:author="C"><w:r><w:br w:type="page"/></w:r></w:ins>'
    '<w:r><w:t>b</w:t></w:r></w:p>')


@pytest.mark.parametrize("view, text, tracked_break", [
    ("accepted",
     [("text", "keep new tail", ("accepted", 0, 13), [])],
     [("text", "a", ("accepted", 0, 1), []), ("break", "page", "paragraph", []),
      ("text", "b", ("accepted", 1, 2), [])]),
    ("original",
     [("text", "keep old tail", ("original", 0, 13), [])],
     [("text", "ab", ("original", 0, 2), [])]),
    # Each piece counts its offsets in the view it is labelled with: the deletion in the
    # original text, where it stands where the insertion stands in the accepted one.
    ("markup",
     [("text", "keep ", ("accepted", 0, 5), []), ("text", "new", ("accepted", 5, 8), [("insertion", "1")]),
      ("text", "old", ("original", 5, 8), [("deletion", "2")]), ("text", " tail", ("accepted", 8, 13), [])],
     [("text", "a", ("accepted", 0, 1), []), ("break", "page", "paragraph", [("insertion", "3")]),
      ("text", "b", ("accepted", 1, 2), [])]),
])
def test_tracked_pieces_by_view(view, text, tracked_break):
    result = exported(TRACKED, view)
    blocks = result["stories"][0]["blocks"]
    assert summary(blocks[0]) == text
    assert summary(blocks[1]) == tracked_break
    excluded = [d for d in result["diagnostics"] if d["code"] == "revision-content-excluded"]
    assert bool(excluded) == (view != "markup")


def test_every_byte_limit_gives_whole_blocks_in_order():
    _, doc = built()
    full = doc.export_structured(revision_view="accepted")
    whole = full["stories"][0]["blocks"]
    kept = []
    for max_bytes in range(1024, 6200, 11):
        cut = doc.export_structured(revision_view="accepted", max_bytes=max_bytes)
        blocks = cut["stories"][0]["blocks"] if cut["stories"] else []
        assert blocks == whole[:len(blocks)]
        assert cut["truncated"] == (len(blocks) < len(whole))
        kept.append(len(blocks))
    assert kept == sorted(kept) and kept[0] < len(whole) == kept[-1]
