"""Document.replace_text: the Edit it returns, where it finds a paragraph and which it refuses,
the text it accepts, that a refused call changes nothing, that views and sections follow, that
synthetic identities survive the save of an edited paragraph, and that a saved edit reads back in
python-docx with its formatting."""
import io
import re
import zipfile

import docx
import pytest
from docx.enum.section import WD_SECTION
from docx.oxml.ns import qn
from docx.shared import Pt, RGBColor
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import _quillmere_docx as qd
from conftest import package
from test_save import OFFICE_DOCUMENT, R, W, W14, rels_part, repeated_identities

NOT_PLAIN = 'paragraph "{}" is not a plain single-run paragraph'
BREAK = "inserted text may not contain paragraph or line breaks"


def saved_bytes(d):
    buf = io.BytesIO()
    d.save(buf)
    return buf.getvalue()


def stamp(paragraph, pid):
    paragraph._p.set(qn("w14:paraId"), pid)


def python_docx_document():
    """Body paragraphs 00000001.. in order, a cell, a nested cell, a second section, and a header,
    a footer and a comment paragraph carrying ids of their own."""
    d = docx.Document()
    d.add_heading("Title", 1)                                        # 1
    p = d.add_paragraph(style="Quote")                               # 2
    r = p.add_run("formatted")
    r.bold, r.italic, r.font.size, r.font.name = True, True, Pt(14), "Georgia"
    r.font.color.rgb = RGBColor(0x1F, 0x4E, 0x79)
    d.add_paragraph()                                                # 3
    two = d.add_paragraph("one ")                                    # 4
    two.add_run("two")
    tab = d.add_paragraph().add_run("a")                             # 5
    tab.add_tab()
    tab.add_text("b")
    d.add_paragraph().add_run("line").add_break()                    # 6
    table = d.add_table(rows=1, cols=2)
    table.cell(0, 0).text = "cell"                                   # 7
    table.cell(0, 1).add_table(rows=1, cols=1).cell(0, 0).text = "nested"  # 9, after the cell's 8
    d.add_section(WD_SECTION.NEW_PAGE)                               # 10 and 11 end the cell, the section
    d.add_paragraph("second section")                                # 12
    commented = d.add_paragraph("commented")                         # 13
    for n, q in enumerate(d.element.body.iter(qn("w:p")), start=1):
        q.set(qn("w14:paraId"), f"{n:08X}")
    stamp(d.sections[0].header.paragraphs[0], "0000AAA1")
    d.sections[0].header.paragraphs[0].text = "header"
    stamp(d.sections[0].footer.paragraphs[0], "0000AAA2")
    d.sections[0].footer.paragraphs[0].text = "footer"
    comment = d.add_comment(commented.runs, text="remark", author="A", initials="A")
    stamp(comment.paragraphs[0], "0000AAA3")
    return saved_bytes(d)


@pytest.fixture(scope="module")
def source():
    return python_docx_document()


@pytest.fixture
def doc(source):
    return qd.Document.open(source)


def xml_document(body, footnote=""):
    """A package whose body is `body`; `footnote` is the paragraph XML of footnote 1."""
    ns = f'xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}"'
    entries = [
        ("_rels/.rels", rels_part(f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" Target="word/document.xml"/>')),
        ("word/document.xml", f"<w:document {ns}><w:body>{body}</w:body></w:document>".encode()),
    ]
    if footnote:
        entries += [
            ("word/_rels/document.xml.rels",
             rels_part(f'<Relationship Id="rIdFn" Type="{R}/footnotes" Target="footnotes.xml"/>')),
            ("word/footnotes.xml",
             f'<w:footnotes {ns}><w:footnote w:id="1">{footnote}</w:footnote></w:footnotes>'.encode()),
        ]
    return qd.Document.open(package(entries))


def para(pid, inner="<w:r><w:t>x</w:t></w:r>"):
    return f'<w:p w14:paraId="{pid}">{inner}</w:p>'


def cell(inner):
    return f"<w:tbl><w:tr><w:tc>{inner}</w:tc></w:tr></w:tbl>"


def control(inner):
    return f"<w:sdt><w:sdtPr/><w:sdtContent>{inner}</w:sdtContent></w:sdt>"


def snapshot(d):
    """Everything a caller can see of a document, the bytes of its save included."""
    paragraphs = [(p.id, p.style, p.text, [(r.text, r.bold, r.italic) for r in p.runs]) for p in d.paragraphs()]
    sections = [[p.text for p in s.paragraphs] for s in d.sections()]
    return paragraphs, sections, d.paragraph_ids, d.text, d.save()


def main_part(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return z.read("word/document.xml").decode()


# ---- The Edit ----

@pytest.mark.parametrize("text,end", [("new", 3), ("\U0001F600", 2), ("a\U0001F600b\u00e9", 5), ("", 0)])
def test_the_edit_describes_the_new_text(doc, text, end):
    edit = doc.replace_text("00000001", text)
    assert (edit.para_id, edit.story, edit.start, edit.end) == ("00000001", "body", 0, end)
    assert edit.new_para_ids == [] and edit.revision_ids == []
    assert doc.paragraph("00000001").text == text


# ---- Finding the paragraph ----

@pytest.mark.parametrize("body,pid", [
    (cell(para("0000C001")), "0000C001"),
    (cell(cell(para("0000C002")) + "<w:p/>"), "0000C002"),
    (control(para("0000C003")), "0000C003"),
    (cell(control(para("0000C004"))), "0000C004"),
], ids=["cell", "nested table", "block control", "control in a cell"])
def test_found_inside_cells_and_controls(body, pid):
    d = xml_document(para("00000001") + body)
    d.replace_text(pid, "found")
    assert d.paragraph(pid).text == "found"
    assert "found" in main_part(d.save())


def test_found_in_python_docx_cells(doc):
    for pid, text in [("00000007", "cell!"), ("00000009", "nested!")]:
        doc.replace_text(pid, text)
    assert [[c.text for c in row.cells] for row in doc.tables()[0].rows][0][0] == "cell!"
    assert doc.paragraph("00000009").text == "nested!"


@pytest.mark.parametrize("pid,message", [
    ("0000AAA1", 'paragraph "0000AAA1" was not found'),    # header
    ("0000AAA2", 'paragraph "0000AAA2" was not found'),    # footer
    ("0000AAA3", 'paragraph "0000AAA3" was not found'),    # comment
    ("0000000a", 'paragraph "0000000a" was not found'),    # case differs from 0000000A
    ('a"b\\\n\t\x01', 'paragraph "a\\"b\\\\\\n\\t\\u{1}" was not found'),
])
def test_ids_outside_the_body_or_unknown_are_not_found(doc, pid, message):
    before = snapshot(doc)
    with pytest.raises(KeyError) as info:
        doc.replace_text(pid, "x")
    assert info.value.args == (message,)
    assert snapshot(doc) == before


def test_footnote_paragraphs_are_not_found_and_a_repeated_id_addresses_the_first():
    d = xml_document(para("00000001") + "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>",
                     footnote=para("0000F001"))
    with pytest.raises(KeyError, match='^\'paragraph "0000F001" was not found\'$'):
        d.replace_text("0000F001", "x")
    # The cell's repeat of the body's id reads with a fresh one, so each id still names one
    # paragraph (two paragraphs carrying one id are refused by the engine's own tests).
    dup = xml_document(para("00000001") + cell(para("00000001")))
    fresh = dup.paragraph_ids[1]
    dup.replace_text("00000001", "body")
    dup.replace_text(fresh, "cell")
    assert [p.text for p in dup.paragraphs()] == ["body", "cell"]


# ---- What the paragraph may hold ----

@pytest.mark.parametrize("pid", ["00000004", "00000005", "00000006"], ids=["two runs", "tab", "break"])
def test_paragraphs_beyond_one_run_of_text_are_refused(doc, pid):
    before = snapshot(doc)
    with pytest.raises(qd.UnsupportedEditError) as info:
        doc.replace_text(pid, "x")
    assert str(info.value) == NOT_PLAIN.format(pid)
    assert snapshot(doc) == before


@pytest.mark.parametrize("inner", [
    '<w:r><w:fldChar w:fldCharType="begin"/></w:r>',
    '<w:bookmarkStart w:id="0" w:name="b"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id="0"/>',
    '<w:hyperlink w:anchor="b"><w:r><w:t>x</w:t></w:r></w:hyperlink>',
], ids=["field character", "bookmark beside the run", "hyperlink"])
def test_xml_paragraphs_beyond_one_run_of_text_are_refused(inner):
    d = xml_document(para("00000001", inner))
    before = snapshot(d)
    with pytest.raises(qd.UnsupportedEditError, match="not a plain single-run paragraph"):
        d.replace_text("00000001", "x")
    assert snapshot(d) == before


def test_empty_paragraphs_and_empty_texts(doc):
    doc.replace_text("00000003", "abc")
    runs = doc.paragraph("00000003").runs
    assert [(r.text, r.bold, r.italic, r.font_size, r.font_family, r.color) for r in runs] == [
        ("abc", None, None, None, None, None)]

    doc.replace_text("00000002", "")
    emptied = doc.paragraph("00000002")
    assert (emptied.text, emptied.runs, emptied.style) == ("", [], "Quote")
    with pytest.raises(qd.EditError, match="^the range is empty$"):
        doc.replace_text("00000002", "")
    doc.replace_text("00000002", "back")
    assert [(r.text, r.bold) for r in doc.paragraph("00000002").runs] == [("back", None)]


@pytest.mark.parametrize("text", ["a\nb", "a\rb", "a\x0bb", "a\u2028b", "a\u2029b"],
                         ids=["LF", "CR", "VT", "U+2028", "U+2029"])
def test_line_and_paragraph_breaks_are_refused(doc, text):
    before = snapshot(doc)
    with pytest.raises(qd.EditError, match=f"^{BREAK}$"):
        doc.replace_text("00000001", text)
    assert snapshot(doc) == before


@pytest.mark.parametrize("text,code", [("a\x00", "0000"), ("\x01", "0001"), ("x\x1f", "001F"), ("\ufffe", "FFFE"),
                                       ("\uffff", "FFFF")])
def test_characters_a_package_cannot_hold_are_refused(doc, text, code):
    before = snapshot(doc)
    with pytest.raises(qd.EditError) as info:
        doc.replace_text("00000001", text)
    assert str(info.value) == f"inserted text may not contain the character U+{code}, which a document cannot hold"
    assert snapshot(doc) == before


@pytest.mark.parametrize("text", ["a\tb", "page\x0cnext", "x\x85y"], ids=["tab", "form feed", "U+0085"])
def test_tab_form_feed_and_nel_are_kept(doc, text):
    doc.replace_text("00000001", text)
    assert doc.paragraph("00000001").text == text
    reopened = qd.Document.open(doc.save())
    assert reopened.paragraph("00000001").text == text
    # python-docx leaves page breaks out of a paragraph's text; a form feed saves as one.
    assert docx.Document(io.BytesIO(doc.save())).paragraphs[0].text == text.replace("\x0c", "")
    assert ('<w:br w:type="page"/>' in main_part(doc.save())) == ("\x0c" in text)


@pytest.mark.parametrize("text,preserved", [
    (" lead", True), ("trail ", True), ("\u3000ideographic", True), ("tab\t", True), ("no\u00a0", True),
    ("in between", False), ("plain", False),
])
def test_space_is_preserved_only_at_the_ends(doc, text, preserved):
    doc.replace_text("00000001", text)
    main = main_part(doc.save())
    element = re.search(r'<w:p [^>]*w14:paraId="00000001".*?</w:p>', main).group(0)
    assert ('xml:space="preserve"' in element) == preserved
    assert docx.Document(io.BytesIO(doc.save())).paragraphs[0].text == text


def test_refused_while_the_document_is_in_use(doc):
    hold = getattr(qd, "_while_exclusively_borrowed_for_tests", None)
    if hold is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        hold(doc, lambda: doc.replace_text("00000001", "x"))
    assert doc.paragraph("00000001").text == "Title"


# ---- Views, sections and identities ----

def test_a_view_taken_before_keeps_its_text(doc):
    view = doc.paragraph("00000002")
    runs = view.runs
    listed = doc.paragraphs()
    doc.replace_text("00000002", "after")
    assert (view.text, runs[0].text, listed[1].text) == ("formatted", "formatted", "formatted")
    assert doc.paragraph("00000002").text == "after"


def test_sections_show_the_new_text(doc):
    doc.replace_text("0000000C", "edited in section two")
    doc.replace_text("00000007", "edited cell")
    first, second = doc.sections()
    assert [p.text for p in second.paragraphs] == ["edited in section two", "commented"]
    assert "edited cell" in [p.text for p in first.paragraphs]
    assert "second section" not in doc.text


def test_an_edited_synthetic_identity_is_kept_on_save():
    paragraphs = "".join(f'<w:p w14:paraId="{pid}"><w:r><w:t>{t}</w:t></w:r></w:p>'
                         for pid, t in [("11111111", "one"), ("22222222", "two"), ("11111111", "three"),
                                        ("22222222", "four")])
    source = package([("word/document.xml",
                       f'<w:document xmlns:w="{W}" xmlns:w14="{W14}"><w:body>{paragraphs}</w:body></w:document>'
                       .encode())])
    d = qd.Document.open(source)
    ids = d.paragraph_ids
    d.replace_text(ids[2], "THREE")
    saved = re.findall(r'w14:paraId="([0-9A-F]{8})"', main_part(d.save()))
    assert saved == ["11111111", "22222222", ids[2], "22222222"]
    assert qd.Document.open(d.save()).paragraph(ids[2]).text == "THREE"

    untouched = qd.Document.open(repeated_identities())
    untouched.replace_text("22222222", "TWO")
    assert re.findall(r'w14:paraId="([0-9A-F]{8})"', main_part(untouched.save())) == [
        "11111111", "22222222", "11111111"]


# ---- Save and reopen ----

def test_saved_edits_read_back_with_their_formatting(doc):
    doc.replace_text("00000002", " kept formatting ")
    doc.replace_text("00000003", "was empty")
    data = doc.save()
    theirs = docx.Document(io.BytesIO(data))
    p = theirs.paragraphs[1]
    (run,) = p.runs
    assert (p.text, p.style.name) == (" kept formatting ", "Quote")
    assert (run.bold, run.italic, run.font.size, run.font.name, run.font.color.rgb) == (
        True, True, Pt(14), "Georgia", RGBColor(0x1F, 0x4E, 0x79))
    assert theirs.paragraphs[2].text == "was empty"
    assert 'xml:space="preserve"> kept formatting </w:t>' in main_part(data)

    ours = qd.Document.open(data)
    assert [(q.id, q.style, q.text) for q in ours.paragraphs()] == [(q.id, q.style, q.text) for q in doc.paragraphs()]
    (view,) = ours.paragraph("00000002").runs
    assert (view.bold, view.italic, view.font_size, view.font_family, view.color) == (
        True, True, 14.0, "Georgia", "1F4E79")


TEXTS = st.text(alphabet=st.one_of(
    st.sampled_from(["\t", " ", "\u00a0", "\x0c", "\x85", "\U0001F600", "\U00010348", "&", "<"]),
    st.characters(blacklist_categories=("Cs", "Cc", "Zl", "Zp"), blacklist_characters="\ufffe\uffff")),
    max_size=40)


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(text=TEXTS)
def test_random_texts_survive_save_and_reopen(source, text):
    d = qd.Document.open(source)
    edit = d.replace_text("00000002", text)
    assert edit.end == len(text.encode("utf-16-le")) // 2
    reopened = qd.Document.open(d.save())
    assert reopened.paragraph("00000002").text == text
