"""The read-only views and the Document queries: what an opened document reads as, the
lookup's errors, and how each view class shows its record (properties, repr, length)."""
import gc

import pytest

import _quillmere_docx as qd
from conftest import package


@pytest.fixture
def sample_views():
    """(paragraph, table, section, header, structure, edit) built from hand-made records."""
    hook = getattr(qd, "_sample_views_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return hook()


# ---- Document queries ----

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
W14 = 'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"'


def document_of(body):
    """A Document whose main part holds `body` (the XML inside w:body)."""
    xml = f'<w:document {W} {W14}><w:body>{body}</w:body></w:document>'
    return qd.Document.open(package([("word/document.xml", xml.encode())]))


def para(text, pid=None, ppr=""):
    attr = f' w14:paraId="{pid}"' if pid else ""
    run = f"<w:r><w:t>{text}</w:t></w:r>" if text else ""
    return f"<w:p{attr}>{ppr}{run}</w:p>"


def cell_table(*cells):
    return "<w:tbl><w:tr>" + "".join(f"<w:tc>{c}</w:tc>" for c in cells) + "</w:tr></w:tbl>"


SECTION_BREAK = '<w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:pPr>'


@pytest.fixture
def body_document():
    """a (1), an empty paragraph closing section 1, table [b (2), nested [c]], sdt [d (2)],
    and e repeating 1."""
    return document_of(
        para("a", "00000001") + para("", ppr=SECTION_BREAK)
        + cell_table(para("b", "00000002") + cell_table(para("c")))
        + f"<w:sdt><w:sdtContent>{para('d', '00000002')}</w:sdtContent></w:sdt>"
        + para("e", "00000001")
        + '<w:sectPr><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/></w:sectPr>')


def test_text_is_the_line_join_of_the_paragraph_texts():
    # Long enough for the text's buffer to grow several times, with characters of every UTF-8
    # length and empty paragraphs that take no line.
    texts = [("" if k % 7 == 0 else f"p{k} \u00e9\u6f22\U0001F600") for k in range(400)]
    d = document_of("".join(para(t) for t in texts))
    shown = [p.text for p in d.paragraphs()]
    assert shown == texts
    assert d.text == "\n".join(t for t in texts if t)


def test_the_body_at_every_depth(body_document):
    d = body_document
    texts = [p.text for p in d.paragraphs()]
    assert texts == ["a", "", "b", "c", "d", "e"]
    assert len(d) == len(d.paragraph_ids) == d.structure().body_paragraphs == 6
    assert d.text == "a\nb\nc\nd\ne"
    assert [repr(t) for t in d.tables()] == ["Table(rows=1)", "Table(rows=1)"]
    assert [t.text for t in d.tables()] == ["b\nc", "c"]
    assert repr(d) == "Document(paragraphs=6, tables=2, sections=2)"
    for k, view in enumerate(d.paragraphs()):
        assert (d[k].id, d[k].text) == (view.id, view.text)
        assert d.paragraph(paragraph=k).text == view.text


def test_repeated_identities_read_as_fresh_ones(body_document):
    ids = body_document.paragraph_ids
    assert ids[:4] == ["00000001", None, "00000002", None]
    fresh = ids[4:6]
    assert len(set(fresh)) == 2 and not set(fresh) & {"00000001", "00000002"}
    for pid in fresh:
        assert len(pid) == 8 and pid == pid.upper() and int(pid, 16) < 0x80000000
    assert [body_document[pid].text for pid in fresh] == ["d", "e"]
    assert body_document["00000002"].text == "b"


def test_sections_split_the_body_paragraphs(body_document):
    first, last = body_document.sections()
    assert [p.text for p in first.paragraphs] == ["a", ""]
    assert [p.text for p in last.paragraphs] == ["b", "c", "d", "e"]
    assert [p.id for p in first.paragraphs + last.paragraphs] == body_document.paragraph_ids
    assert (first.page_width, first.page_height, first.orientation) == (12240.0, 15840.0, None)
    assert (last.page_width, last.page_height, last.orientation) == (15840.0, 12240.0, "landscape")
    assert (first.text, repr(first)) == ("a", "Section(id=None, paragraphs=2)")


def test_views_outlive_their_document(body_document):
    d = body_document
    paragraphs, tables, sections = d.paragraphs(), d.tables(), d.sections()
    runs = paragraphs[0].runs
    del d, body_document
    gc.collect()
    assert [(p.id, p.text) for p in paragraphs[:3]] == [
        ("00000001", "a"), (None, ""), ("00000002", "b")]
    assert [r.text for r in runs] == ["a"]
    assert [t.text for t in tables] == ["b\nc", "c"]
    assert tables[0].rows[0].cells[0].paragraphs[1].text == "c"
    assert [s.text for s in sections] == ["a", "b\nc\nd\ne"]


def test_a_paragraph_read_again_reads_the_same(body_document):
    p = body_document.paragraphs()[2]
    texts = [p.text for _ in range(3)]
    assert texts == ["b"] * 3 and repr(p) == 'Paragraph(id="00000002", text="b")'


@pytest.mark.parametrize("main, sections", [
    (b"<w:document %b/>" % W.encode(), 0),  # no body: no section list
    (b"<w:document %b><w:body/></w:document>" % W.encode(), 1),  # the default section
])
def test_an_empty_body_reads_as_empty(main, sections):
    d = qd.Document.open(package([("word/document.xml", main)]))
    assert d.paragraphs() == []
    assert d.tables() == []
    assert len(d.sections()) == sections
    assert d.headers() == []
    assert d.footers() == []
    assert d.paragraph_ids == []
    assert d.text == ""
    assert len(d) == 0
    assert repr(d) == f"Document(paragraphs=0, tables=0, sections={sections})"
    s = d.structure()
    assert type(s) is qd.Structure
    assert [s.body_paragraphs, s.body_tables, s.sections, s.headers, s.footers, s.footnotes,
            s.endnotes] == [0, 0, sections, 0, 0, 0, 0]
    assert repr(s) == f"Structure(body_paragraphs=0, body_tables=0, sections={sections})"
    assert d.paragraphs() is not d.paragraphs()


@pytest.mark.parametrize("key, message", [
    (0, "paragraph index 0 out of range for 0 paragraph(s)"),
    (-1, "paragraph index -1 out of range for 0 paragraph(s)"),
    (2**70, f"paragraph index {2**70} out of range for 0 paragraph(s)"),
])
def test_an_index_past_the_end_raises_index_error(blank_document, key, message):
    for call in (lambda: blank_document.paragraph(key), lambda: blank_document[key],
                 lambda: blank_document.paragraph(paragraph=key)):
        with pytest.raises(IndexError) as info:
            call()
        assert str(info.value) == message


@pytest.mark.parametrize("key, shown", [
    ("0A1B2C3D", '"0A1B2C3D"'),
    ('a"b\n', r'"a\"b\n"'),
    ("", '""'),
])
def test_an_unknown_identity_raises_key_error_quoting_it(blank_document, key, shown):
    for call in (lambda: blank_document.paragraph(key), lambda: blank_document[key]):
        with pytest.raises(KeyError) as info:
            call()
        assert info.value.args == (f"no paragraph with ID {shown}",)


def test_an_int_subclass_is_an_index(blank_document):
    class Index(int):
        pass
    with pytest.raises(IndexError, match="paragraph index 3 out of range"):
        blank_document[Index(3)]


# ---- The view classes ----

def test_paragraph_and_run_properties(sample_views):
    paragraph = sample_views[0]
    assert type(paragraph) is qd.Paragraph
    assert (paragraph.id, paragraph.style, paragraph.alignment) == ("0A1B2C3D", "Heading1", None)
    assert paragraph.text == 'say "hi"\te\u0301'
    first, second = paragraph.runs
    assert type(first) is qd.TextRun
    assert (first.text, first.bold, first.italic, first.underline, first.strike, first.font_size,
            first.font_family, first.color, first.style_id) == (
        'say "hi"\t', True, False, "double", None, 10.5, "", "FF0000", "Strong")
    assert type(first.font_size) is float
    assert [second.bold, second.italic, second.underline, second.strike, second.font_size,
            second.font_family, second.color, second.style_id] == [None] * 8
    assert "".join(r.text for r in paragraph.runs) == paragraph.text


def test_reprs_quote_document_text(sample_views):
    paragraph, table, section, header, structure, edit = sample_views
    assert repr(paragraph) == r'Paragraph(id="0A1B2C3D", text="say \"hi\"\te\u{301}")'
    assert repr(paragraph.runs[1]) == r'TextRun("e\u{301}")'
    assert repr(table) == "Table(rows=1)"
    assert repr(table.rows[0]) == "TableRow(cells=2)"
    assert repr(table.rows[0].cells[0]) == 'TableCell(text="a")'
    assert repr(section) == "Section(id=None, paragraphs=1)"
    assert repr(header) == 'HeaderFooter(rel_id="rId9", kind="default")'
    assert repr(structure) == "Structure(body_paragraphs=1, body_tables=2, sections=3)"
    assert repr(edit) == "Edit(para_id=None, start=3, end=None)"


def test_table_rows_cells_and_lengths(sample_views):
    table = sample_views[1]
    assert len(table) == 1
    assert table.column_widths == [1440.0, 2880.5]
    assert table.text == "a\t"
    row = table.rows[0]
    assert len(row) == 2 and row.text == "a\t"
    cell, empty = row.cells
    assert [p.id for p in cell.paragraphs] == ["0A1B2C3D"]
    assert [len(t) for t in cell.tables] == [1]
    assert cell.tables[0].rows[0].cells[0].paragraphs[0].text == cell.paragraphs[0].text
    assert (empty.paragraphs, empty.tables, empty.text) == ([], [], "")
    for view in (sample_views[0], cell, sample_views[2], sample_views[4]):
        with pytest.raises(TypeError):
            len(view)


def test_section_header_structure_and_edit_fields(sample_views):
    _, _, section, header, structure, edit = sample_views
    assert (section.id, section.page_width, section.page_height, section.orientation,
            section.margin_top, section.margin_bottom, section.margin_left,
            section.margin_right) == (None, 12240.0, None, "landscape", None, None, None, None)
    assert [p.id for p in section.paragraphs] == ["0A1B2C3D"] and section.text == ""
    assert (header.rel_id, header.kind, len(header.paragraphs)) == ("rId9", "default", 1)
    assert (structure.headers, structure.footers, structure.footnotes,
            structure.endnotes) == (4, 5, 6, 2**63)
    assert (edit.para_id, edit.story, edit.start, edit.end) == (None, None, 3, None)
    assert edit.new_para_ids == ["00000001"] and edit.revision_ids == []


def test_every_read_gives_new_objects(sample_views):
    paragraph, table = sample_views[0], sample_views[1]
    first, again = paragraph.runs, paragraph.runs
    assert first is not again and first[0] is not again[0]
    assert first[0].text == again[0].text
    assert table.column_widths is not table.column_widths
    assert table.rows[0] is not table.rows[0]


def test_views_are_read_only(sample_views):
    paragraph = sample_views[0]
    with pytest.raises(AttributeError):
        paragraph.text = "changed"
    with pytest.raises(AttributeError):
        paragraph.runs[0].bold = False
    with pytest.raises(AttributeError):
        paragraph.anything = 1
    paragraph.runs.clear()
    assert len(paragraph.runs) == 2


def test_a_nested_view_outlives_the_view_it_came_from():
    hook = getattr(qd, "_sample_views_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    cell = hook()[1].rows[0].cells[0]
    run = hook()[0].runs[0]
    gc.collect()
    assert cell.text == "a" and cell.tables[0].text == "inner"
    assert run.text == 'say "hi"\t'
