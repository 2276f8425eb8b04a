"""Document.export_structured on documents built with python-docx: the blocks of the body, their
text inlines against python-docx's own reading, anchors in UTF-16 offsets and section breaks."""
import io

import docx
import pytest
from docx.enum.section import WD_SECTION
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

import _quillmere_docx as qd
from conftest import package

HYPERLINK = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"


def add_hyperlink(document, paragraph, text, url):
    link = OxmlElement("w:hyperlink")
    link.set(qn("r:id"), document.part.relate_to(url, HYPERLINK, is_external=True))
    run = OxmlElement("w:r")
    t = OxmlElement("w:t")
    t.text = text
    run.append(t)
    link.append(run)
    paragraph._p.append(link)


def built():
    d = docx.Document()
    d.add_heading("Chapter", 1)
    d.add_heading("Deep", 3)
    d.add_paragraph("first", style="List Number")
    d.add_paragraph("second", style="List Number")
    d.add_paragraph("dot", style="List Bullet")
    p = d.add_paragraph("plain ")
    p.add_run("bold").bold = True
    p.add_run(" and ")
    p.add_run("italic").italic = True
    p.add_run("x\ty").add_break()
    p.add_run("after \U0001F600 end")
    add_hyperlink(d, p, "link", "https://example.com/")
    d.add_section(WD_SECTION.CONTINUOUS)
    d.add_paragraph("second section")
    d.add_section(WD_SECTION.ODD_PAGE)
    d.add_paragraph("third section")
    buf = io.BytesIO()
    d.save(buf)
    return d, qd.Document.open(buf.getvalue())


def joined(block):
    return "".join({"text": i.get("text", ""), "tab": "\t", "break": "\n"}.get(i["kind"], "")
                   for i in block["paragraph"]["inlines"])


@pytest.mark.parametrize("view", ["accepted", "original", "markup"])
def test_paragraph_text_matches_python_docx(view):
    d, doc = built()
    result = doc.export_structured(revision_view=view)
    blocks = result["stories"][0]["blocks"]
    paragraphs = [b for b in blocks if "paragraph" in b]
    assert [joined(b) for b in paragraphs] == [p.text for p in d.paragraphs]
    assert [b["kind"] for b in blocks] == ["heading", "heading", "listItem", "listItem", "listItem", "paragraph",
                                           "paragraph", "sectionBreak", "paragraph", "paragraph", "sectionBreak",
                                           "paragraph"]
    assert [b["heading"]["outlineLevel"] for b in blocks[:2]] == [0, 2]
    assert [b["list"]["marker"] for b in blocks[2:5]] == ["1.", "2.", "\u2022"]
    # The break takes the type of the section it opens; the final section's entry has none.
    assert [(b["sectionIndex"], b["breakType"]) for b in blocks if b["kind"] == "sectionBreak"] == [
        (1, "continuous"), (2, "nextPage")]
    assert result["diagnostics"] == [] and not result["truncated"]


def test_inlines_carry_marks_links_and_utf16_ranges():
    _, doc = built()
    mixed = doc.export_structured(revision_view="accepted")["stories"][0]["blocks"][5]
    link = {"href": "https://example.com/", "title": None}
    # The astral character counts two units.
    assert [(i["kind"], i.get("text"), [m["kind"] for m in i["marks"]], i["link"], i["anchor"]["start"]["offset"],
             i["anchor"]["end"]["offset"]) for i in mixed["paragraph"]["inlines"]] == [
        ("text", "plain ", [], None, 0, 6),
        ("text", "bold", ["bold"], None, 6, 10),
        ("text", " and ", [], None, 10, 15),
        ("text", "italic", ["italic"], None, 15, 21),
        ("text", "x", [], None, 21, 22),
        ("tab", None, [], None, 22, 23),
        ("text", "y", [], None, 23, 24),
        ("break", None, [], None, 24, 25),
        ("text", "after \U0001F600 end", [], None, 25, 37),
        ("text", "link", [], link, 37, 41),
    ]
    assert {i["anchor"]["start"]["paraId"] for i in mixed["paragraph"]["inlines"]} == {mixed["anchor"]["paraId"]}


def test_include_formatting_false_gives_no_marks_list():
    _, doc = built()
    blocks = doc.export_structured(revision_view="accepted", include_formatting=False)["stories"][0]["blocks"]
    assert all(i["marks"] is None for b in blocks if "paragraph" in b for i in b["paragraph"]["inlines"])


def test_max_blocks_is_exact():
    _, doc = built()
    full = doc.export_structured(revision_view="accepted")
    count = len(full["stories"][0]["blocks"])
    assert not doc.export_structured(revision_view="accepted", max_blocks=count)["truncated"]
    cut = doc.export_structured(revision_view="accepted", max_blocks=count - 1)
    assert cut["truncated"] and cut["stories"][0]["blocks"] == full["stories"][0]["blocks"][:count - 1]


W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TRACKED = (
    '<w:p><w:r><w:t>keep </w:t></w:r>'
    '<w:ins w:id="1" w:author="Ann" w:date="2020-01-01T00:00:00Z"><w:r><w:t>new</w:t></w:r></w:ins>'
    '<w:del w:id="2" w:author="Bo"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>'
    '<w:p><w:r><w:t>a</w:t></w:r><w:r><w:br w:type="page"/></w:r><w:r><w:t>b</w:t></w:r></w:p>'
    '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>')


@pytest.mark.parametrize("view, pieces, excluded", [
    ("accepted", [("keep new", [])], True),
    ("original", [("keep old", [])], True),
    ("markup", [("keep ", []), ("new", [("insertion", "1", "Ann")]), ("old", [("deletion", "2", "Bo")])], False),
])
def test_tracked_text_by_view_and_blocks_between_paragraphs(view, pieces, excluded):
    xml = f'<w:document xmlns:w="{W}"><w:body>{TRACKED}</w:body></w:document>'.encode()
    result = qd.Document.open(package([("word/document.xml", xml)])).export_structured(revision_view=view)
    blocks = result["stories"][0]["blocks"]
    assert [(i["text"], [(r["kind"], r["id"], r["author"]) for r in i["revisions"]])
            for i in blocks[0]["paragraph"]["inlines"]] == pieces
    # The page break belongs to the text of the paragraph it stood in, so it is no block of its
    # own; the table stands where it stood, between the paragraphs.
    assert len(blocks) == 4 and [blocks[i]["kind"] for i in (0, 1, 3)] == ["paragraph"] * 3
    assert blocks[2]["anchor"] == {"kind": "table", "story": "body", "tableIndex": 0}
    codes = [d["code"] for d in result["diagnostics"]]
    assert "unsupported-content" not in codes
    assert ("revision-content-excluded" in codes) == excluded
