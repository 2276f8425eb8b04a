"""What the paragraphs of an opened document read as: the text of runs, tabs and breaks, of
fields, symbols, hyperlinks, content controls and tracked changes, in documents written by
python-docx and by hand."""
import io

import docx
import pytest
from docx.enum.text import WD_BREAK

import _quillmere_docx as qd
from conftest import package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
HYPERLINK = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"


def hand_made(body, rels=None):
    """A Document whose body holds `body`, with the main part's relationships `rels`."""
    document = (f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>{body}</w:body></w:document>')
    entries = [("word/document.xml", document.encode())]
    if rels:
        entries.append(("word/_rels/document.xml.rels", (
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + rels + "</Relationships>").encode()))
    return qd.Document.open(package(entries))


def run(inner, props=""):
    return f"<w:r>{props}{inner}</w:r>"


def text(t):
    return run(f'<w:t xml:space="preserve">{t}</w:t>')


def field_char(kind):
    return run(f'<w:fldChar w:fldCharType="{kind}"/>')


def complex_field(code, result):
    return (field_char("begin") + run(f"<w:instrText>{code}</w:instrText>") + field_char("separate")
            + text(result) + field_char("end"))


def test_python_docx_paragraphs_runs_and_breaks():
    d = docx.Document()
    d.add_heading("Title", level=1)
    p = d.add_paragraph("plain ")
    p.add_run("bold").bold = True
    p.add_run("\tafter tab")
    broken = d.add_paragraph("line")
    broken.runs[0].add_break()
    broken.add_run("next")
    broken.runs[-1].add_break(WD_BREAK.PAGE)
    d.add_paragraph("Item", style="List Bullet")
    d.add_paragraph("")
    d.add_table(rows=1, cols=2).rows[0].cells[1].text = "in cell"
    buf = io.BytesIO()
    d.save(buf)

    doc = qd.Document.open(buf.getvalue())
    paragraphs = doc.paragraphs()
    assert [p.text for p in paragraphs] == [
        "Title", "plain bold\tafter tab", "line\nnext\f", "Item", "", "", "in cell"]
    assert [p.style for p in paragraphs[:4]] == ["Heading1", None, None, "ListBullet"]
    runs = paragraphs[1].runs
    assert [(r.text, r.bold) for r in runs] == [("plain ", None), ("bold", True), ("\tafter tab", None)]
    # Empty paragraphs take no line of the document's text.
    assert doc.text == "Title\nplain bold\tafter tab\nline\nnext\f\nItem\nin cell"
    assert doc.tables()[0].rows[0].cells[1].text == "in cell"


@pytest.mark.parametrize("body, shown", [
    # Fields show their result, never their code.
    (text("Page ") + complex_field(" PAGE ", "3") + text(" of ")
     + '<w:fldSimple w:instr=" NUMPAGES ">' + text("9") + "</w:fldSimple>", "Page 3 of 9"),
    # A nested field's result stays inside the nested field, out of the enclosing one's text.
    (field_char("begin") + run("<w:instrText>IF</w:instrText>") + field_char("separate")
     + complex_field("PAGE", "2") + text("!") + field_char("end"), "!"),
    # A field left open shows nothing of its own; stray separators and ends are plain runs.
    (text("a") + field_char("begin") + run("<w:instrText>REF x</w:instrText>") + text("b"), "a"),
    (field_char("separate") + text("x") + field_char("end") + text("y"), "xy"),
    # Symbols, hyphens and note references carry no text of their own.
    (text("a") + run('<w:sym w:font="Wingdings" w:char="F0E8"/><w:softHyphen/><w:noBreakHyphen/>')
     + run('<w:footnoteReference w:id="1"/>') + text("b"), "ab"),
    # Tabs and breaks show in direct runs; line endings inside a text become spaces.
    (run('<w:t>a</w:t><w:tab/><w:t>b</w:t><w:br w:type="column"/><w:cr/><w:t>c\nd</w:t>'),
     "a\tb\n\nc d"),
    # Tracked changes and content controls show nothing in the paragraph's text.
    (text("kept ") + '<w:ins w:id="1" w:author="A">' + text("inserted") + "</w:ins>"
     + '<w:del w:id="2" w:author="A">' + run("<w:delText>deleted</w:delText>") + "</w:del>"
     + '<w:moveFrom w:id="3">' + text("moved") + '</w:moveFrom><w:moveTo w:id="4">' + text("moved")
     + "</w:moveTo>", "kept "),
    ("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + text("control")
     + "</w:sdtContent></w:sdt>" + text("after"), "after"),
    # Custom XML and smart tags are looked through.
    ('<w:customXml w:element="name"><w:smartTag w:element="place">' + text("Oslo")
     + "</w:smartTag></w:customXml>", "Oslo"),
    # Hyperlinks show the text of their runs only.
    ('<w:hyperlink w:anchor="top">' + run("<w:t>to</w:t><w:tab/><w:t>p</w:t>") + "</w:hyperlink>", "top"),
])
def test_hand_made_paragraph_texts(body, shown):
    doc = hand_made(f"<w:p>{body}</w:p>")
    (paragraph,) = doc.paragraphs()
    assert paragraph.text == shown
    assert "".join(r.text for r in paragraph.runs) == shown


def test_hyperlinks_keep_their_runs_whatever_the_target():
    rels = "".join(
        f'<Relationship Id="{rid}" Type="{HYPERLINK}" Target="{target}" TargetMode="External"/>'
        for rid, target in [("rId1", "https://example.com/"), ("rId2", "javascript:alert(1)")])
    body = "".join(f'<w:p><w:hyperlink r:id="{rid}">{text(t)}</w:hyperlink></w:p>'
                   for rid, t in [("rId1", "safe"), ("rId2", "unsafe"), ("rId9", "dangling")])
    doc = hand_made(body, rels)
    assert [p.text for p in doc.paragraphs()] == ["safe", "unsafe", "dangling"]


def test_block_content_controls_and_tables_hold_paragraphs():
    body = ("<w:sdt><w:sdtContent><w:p>" + text("in control") + "</w:p></w:sdtContent></w:sdt>"
            "<w:tbl><w:tr><w:tc><w:p>" + text("cell") + "</w:p></w:tc><w:tc/></w:tr></w:tbl>"
            "<w:customXml><w:p>" + text("wrapped") + "</w:p></w:customXml>")
    doc = hand_made(body)
    assert [p.text for p in doc.paragraphs()] == ["in control", "cell", "", "wrapped"]
    assert doc.text == "in control\ncell\nwrapped"
    assert doc.structure().body_tables == 1


def test_deep_nesting_fails_the_open_with_its_limit():
    deep = "<w:sdt><w:sdtContent>" * 70 + "<w:p/>" + "</w:sdtContent></w:sdt>" * 70
    with pytest.raises(qd.ParseError, match="^resource limit nestingDepth exceeded in word/document.xml$"):
        hand_made(deep)
    deep_inline = "<w:fldSimple>" * 12 + text("x") + "</w:fldSimple>" * 12
    with pytest.raises(qd.ParseError, match="^resource limit nestingDepth exceeded in word/document.xml$"):
        qd.Document.open(package([("word/document.xml", (
            f'<w:document xmlns:w="{W}"><w:body><w:p>{deep_inline}</w:p></w:body></w:document>').encode())]),
            limits={"max_nesting_depth": 10})
