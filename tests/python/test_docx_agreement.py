"""Agreement with python-docx, an independent reader and writer: documents that python-docx
writes read back through our views with the texts and values python-docx reports for them.

Where our views differ from python-docx by design, the expected value says how, in one place:
- `style` and `style_id` are the paragraph's and run's own style ids; python-docx reports the
  default style ("Normal", "DefaultParagraphFont") when none is set.
- `orientation` is None when `w:orient` is absent; python-docx reports PORTRAIT.
- a page break is U+000C in text; python-docx's text leaves it out.
- a table row has one cell per `w:tc`; python-docx repeats a cell for every grid column it
  spans and for every row a vertical merge continues into.
- a run shows its direct formatting, with theme fonts resolved as the reader resolves them;
  python-docx reports a font only when `w:ascii` names one.
- a cell's `text` joins the non-empty texts of every paragraph in it at any depth, nested
  tables included; python-docx's joins the cell's own paragraphs, empty ones too.
- a `HeaderFooter` has `kind` "default" whatever its reference type (first page, even pages).
- a section closed by the body's last paragraph leaves the body's own `w:sectPr` to no
  section; python-docx counts a section for it. The documents here put text after every
  section break, as a writer adding content to a new section does.
Lengths: python-docx gives EMU, our sections and column widths give twips (635 EMU each).
"""
import io
import struct
import zipfile
import zlib

import pytest

import _quillmere_docx as qd

docx = pytest.importorskip("docx")
from docx.enum.dml import MSO_THEME_COLOR  # noqa: E402
from docx.enum.section import WD_ORIENT, WD_SECTION  # noqa: E402
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK, WD_COLOR_INDEX, WD_UNDERLINE  # noqa: E402
from docx.oxml.ns import qn  # noqa: E402
from docx.shared import Cm, Inches, Mm, Pt, RGBColor, Twips  # noqa: E402
from docx.table import Table, _Cell  # noqa: E402
from docx.text.paragraph import Paragraph  # noqa: E402

EMU_PER_TWIP = 635


def read_back(document):
    """The saved bytes opened by both readers: (ours, python-docx's)."""
    buffer = io.BytesIO()
    document.save(buffer)
    data = buffer.getvalue()
    return qd.Document.open(data), docx.Document(io.BytesIO(data)), data


def tc_cells(table):
    """Each `w:tc` of each row once, as python-docx cells."""
    return [[_Cell(tc, table) for tc in tr.tc_lst] for tr in table._tbl.tr_lst]


def their_paragraphs(container):
    """Every paragraph of a story at any depth, in document order, table cells (one per
    `w:tc`) included: the walk our `paragraphs()` makes."""
    for item in container.iter_inner_content():
        if isinstance(item, Paragraph):
            yield item
        elif isinstance(item, Table):
            for row in tc_cells(item):
                for cell in row:
                    yield from their_paragraphs(cell)


def their_tables(container):
    for item in container.iter_inner_content():
        if isinstance(item, Table):
            yield item
            for row in tc_cells(item):
                for cell in row:
                    yield from their_tables(cell)


def own_value(element, path):
    """The `w:val` of the child at `path` (tags under w:), or None."""
    for tag in path:
        element = None if element is None else element.find(qn(f"w:{tag}"))
    return None if element is None else element.get(qn("w:val"))


def their_text(text_with_page_breaks):
    return text_with_page_breaks.replace("\f", "")


def join_lines(texts):
    return "\n".join(t for t in texts if t)


def expected_run(run):
    """What our `TextRun` shows for a python-docx run (theme fonts aside)."""
    underline = run.underline
    if underline is True:
        underline = "single"
    elif underline is False:
        underline = "none"
    elif underline is not None:
        underline = underline.xml_value
    color = run.font.color.rgb if run.font.color.type is not None else None
    return {
        "bold": run.bold, "italic": run.italic, "underline": underline,
        "strike": run.font.strike,
        "font_size": None if run.font.size is None else run.font.size.pt,
        "font_family": run.font.name,
        "color": None if color is None else str(color),
        "style_id": own_value(run._r, ["rPr", "rStyle"]),
    }


def shown_run(run):
    return {name: getattr(run, name) for name in (
        "bold", "italic", "underline", "strike", "font_size", "font_family", "color",
        "style_id")}


def assert_paragraph_agrees(ours, theirs):
    assert their_text(ours.text) == theirs.text
    assert ours.style == own_value(theirs._p, ["pPr", "pStyle"])
    if ours.style is None:
        assert theirs.style.style_id == "Normal"
    else:
        assert ours.style == theirs.style.style_id
    alignment = theirs.alignment
    assert ours.alignment == (None if alignment is None else alignment.xml_value)
    assert ours.id is None  # python-docx stamps no w14:paraId
    # python-docx's runs are the paragraph's own `w:r` children; these documents hold no
    # hyperlinks or fields, whose runs our views also show.
    assert len(ours.runs) == len(theirs.runs)
    for our_run, their_run in zip(ours.runs, theirs.runs):
        assert their_text(our_run.text) == their_run.text
        assert shown_run(our_run) == expected_run(their_run), our_run.text


def assert_body_agrees(ours, theirs):
    their_all = list(their_paragraphs(theirs))
    our_all = ours.paragraphs()
    assert len(ours) == len(our_all) == len(their_all)
    for our_paragraph, their_paragraph in zip(our_all, their_all):
        assert_paragraph_agrees(our_paragraph, their_paragraph)
    # Paragraph by paragraph the texts agree (above); the join skips empty ones, so a
    # paragraph holding only a page break still takes a line in ours.
    assert ours.text == join_lines(p.text for p in our_all)


# ---- Paragraphs and runs ----

def tiny_png():
    """A 2 x 2 red PNG, enough for python-docx to size a picture."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    pixels = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b""))


def styled_document():
    d = docx.Document()
    for level in range(4):
        d.add_heading(f"Heading level {level}", level)
    d.add_paragraph("A quote", style="Quote")
    d.add_paragraph("A bullet", style="List Bullet")
    d.add_paragraph("")
    for alignment in (WD_ALIGN_PARAGRAPH.LEFT, WD_ALIGN_PARAGRAPH.CENTER,
                      WD_ALIGN_PARAGRAPH.RIGHT, WD_ALIGN_PARAGRAPH.JUSTIFY,
                      WD_ALIGN_PARAGRAPH.DISTRIBUTE):
        d.add_paragraph(f"aligned {alignment.xml_value}").alignment = alignment

    p = d.add_paragraph("plain, then ")
    settings = [
        ("bold", lambda r: setattr(r, "bold", True)),
        ("not bold", lambda r: setattr(r, "bold", False)),
        ("italic", lambda r: setattr(r, "italic", True)),
        ("underlined", lambda r: setattr(r, "underline", True)),
        ("not underlined", lambda r: setattr(r, "underline", False)),
        ("double", lambda r: setattr(r, "underline", WD_UNDERLINE.DOUBLE)),
        ("wavy", lambda r: setattr(r, "underline", WD_UNDERLINE.WAVY)),
        ("dotted", lambda r: setattr(r, "underline", WD_UNDERLINE.DOTTED)),
        ("struck", lambda r: setattr(r.font, "strike", True)),
        ("not struck", lambda r: setattr(r.font, "strike", False)),
        ("10.5pt", lambda r: setattr(r.font, "size", Pt(10.5))),
        ("Arial", lambda r: setattr(r.font, "name", "Arial")),
        ("red", lambda r: setattr(r.font.color, "rgb", RGBColor(0xC0, 0x10, 0x2A))),
        ("accent", lambda r: setattr(r.font.color, "theme_color", MSO_THEME_COLOR.ACCENT_1)),
        ("Strong", lambda r: setattr(r, "style", "Strong")),
        ("Emphasis", lambda r: setattr(r, "style", "Emphasis")),
    ]
    # Formatting our run views do not show must not disturb what they do show.
    unshown = [
        ("double struck", lambda r: setattr(r.font, "double_strike", True)),
        ("caps", lambda r: setattr(r.font, "all_caps", True)),
        ("small caps", lambda r: setattr(r.font, "small_caps", True)),
        ("sub", lambda r: setattr(r.font, "subscript", True)),
        ("super", lambda r: setattr(r.font, "superscript", True)),
        ("highlight", lambda r: setattr(r.font, "highlight_color", WD_COLOR_INDEX.YELLOW)),
        ("shadow", lambda r: setattr(r.font, "shadow", True)),
        ("emboss", lambda r: setattr(r.font, "emboss", True)),
        ("imprint", lambda r: setattr(r.font, "imprint", True)),
        ("outline", lambda r: setattr(r.font, "outline", True)),
        ("hidden", lambda r: setattr(r.font, "hidden", True)),
        ("rtl", lambda r: setattr(r.font, "rtl", True)),
        ("no proof", lambda r: setattr(r.font, "no_proof", True)),
        ("math", lambda r: setattr(r.font, "math", True)),
    ]
    for text, apply in settings + unshown:
        apply(p.add_run(text + " "))
    everything = p.add_run("everything at once")
    for _, apply in settings[:1] + settings[2:4] + settings[8:9] + settings[10:14] + unshown:
        apply(everything)

    p = d.add_paragraph()
    r = p.add_run("tab\tand line")
    r.add_break()
    r.add_text("break")
    r.add_tab()
    p = d.add_paragraph("a picture: ")
    p.add_run().add_picture(io.BytesIO(tiny_png()))  # a run holding only a drawing reads empty
    p.add_run(" and after it")
    d.add_paragraph("  spaces kept  ")
    d.add_paragraph('quotes "and" \\ backslash, caf\u00e9, \u4e2d\u6587')
    return d


def test_paragraphs_with_styles_and_run_formatting_agree():
    ours, theirs, _ = read_back(styled_document())
    assert_body_agrees(ours, theirs)
    assert ours.structure().body_tables == 0
    bold = ours.paragraphs()[12].runs[1]
    assert (bold.text, bold.bold) == ("bold ", True)


def test_a_page_break_is_a_form_feed_in_our_text():
    d = docx.Document()
    r = d.add_paragraph().add_run("before")
    r.add_break(WD_BREAK.PAGE)
    r.add_text("after")
    r.add_break(WD_BREAK.LINE)
    d.add_page_break()
    ours, theirs, _ = read_back(d)
    assert [p.text for p in ours.paragraphs()] == ["before\fafter\n", "\f"]
    assert [p.text for p in theirs.paragraphs] == ["beforeafter\n", ""]
    assert_body_agrees(ours, theirs)


def test_a_theme_font_reads_as_the_theme_resolves_it():
    d = docx.Document()
    r = d.add_paragraph().add_run("themed")
    r._r.get_or_add_rPr().get_or_add_rFonts().set(qn("w:asciiTheme"), "majorHAnsi")
    ours, theirs, data = read_back(d)
    theme = zipfile.ZipFile(io.BytesIO(data)).read("word/theme/theme1.xml").decode()
    major = theme[theme.index("<a:majorFont>"):]
    major_latin = major.split('<a:latin typeface="', 1)[1].split('"', 1)[0]
    assert theirs.paragraphs[0].runs[0].font.name is None
    assert ours.paragraphs()[0].runs[0].font_family == major_latin


# ---- Tables ----

def table_document():
    d = docx.Document()
    d.add_paragraph("before the table")
    t = d.add_table(rows=3, cols=4)
    t.style = "Table Grid"
    for i, row in enumerate(t.rows):
        for j, cell in enumerate(row.cells):
            cell.text = f"r{i}c{j}"
    t.cell(0, 0).merge(t.cell(0, 1))          # across: one w:tc spanning two columns
    t.cell(0, 3).merge(t.cell(2, 3))          # down: a vertical merge over three rows
    t.cell(1, 1).add_paragraph("second paragraph")
    t.cell(2, 0).text = ""
    inner = t.cell(1, 2).add_table(rows=2, cols=2)
    for i, row in enumerate(inner.rows):
        for j, cell in enumerate(row.cells):
            cell.text = f"inner {i}{j}"
    widths = d.add_table(rows=1, cols=2)
    widths.columns[0].width = Inches(1.5)
    widths.columns[1].width = Cm(3)
    widths.cell(0, 0).text = "narrow"
    d.add_paragraph("after the tables")
    return d


def test_tables_with_merged_and_nested_cells_agree():
    ours, theirs, _ = read_back(table_document())
    assert_body_agrees(ours, theirs)
    our_tables = ours.tables()
    their_all = list(their_tables(theirs))
    assert len(our_tables) == len(their_all) == ours.structure().body_tables == 3
    for our_table, their_table in zip(our_tables, their_all):
        assert our_table.column_widths == [c.width / EMU_PER_TWIP for c in their_table.columns]
        rows = tc_cells(their_table)
        assert len(our_table) == len(rows)
        for our_row, their_row in zip(our_table.rows, rows):
            assert len(our_row) == len(their_row)
            for our_cell, their_cell in zip(our_row.cells, their_row):
                deep = [p.text for p in their_paragraphs(their_cell)]
                assert [p.text for p in our_cell.paragraphs] == deep
                assert our_cell.text == join_lines(deep)
            assert our_row.text == "\t".join(c.text for c in our_row.cells)
        assert our_table.text == join_lines(r.text for r in our_table.rows)

    outer = our_tables[0]
    # Our rows: one cell per w:tc. python-docx's rows repeat spanned and merged cells.
    assert [len(r) for r in outer.rows] == [3, 4, 4]
    assert [len(r.cells) for r in theirs.tables[0].rows] == [4, 4, 4]
    assert [c.text for c in theirs.tables[0].rows[0].cells][:2] == ["r0c0\nr0c1"] * 2
    assert outer.rows[0].cells[0].text == "r0c0\nr0c1"
    assert outer.rows[1].cells[3].text == ""  # the continuation of the vertical merge
    assert theirs.tables[0].rows[1].cells[3].text == "r0c3\nr1c3\nr2c3"
    nested_in = outer.rows[1].cells[2]
    assert [len(t) for t in nested_in.tables] == [2]
    assert nested_in.text == "r1c2\ninner 00\ninner 01\ninner 10\ninner 11"
    assert theirs.tables[0].cell(1, 2).text == "r1c2\n"
    assert outer.rows[1].cells[1].text == theirs.tables[0].cell(1, 1).text == (
        "r1c1\nsecond paragraph")
    assert our_tables[2].column_widths == [2160.0, 1701.0]  # 3 cm in whole twips


# ---- Sections, headers and footers ----

def sections_document():
    d = docx.Document()
    first = d.sections[0]
    first.page_width, first.page_height = Mm(210), Mm(297)
    first.top_margin, first.bottom_margin = Cm(2), Cm(2.5)
    first.left_margin, first.right_margin = Inches(1), Inches(0.75)
    first.header.paragraphs[0].text = "first header"
    first.footer.paragraphs[0].text = "first footer"
    d.add_paragraph("on A4")

    wide = d.add_section(WD_SECTION.NEW_PAGE)
    wide.orientation = WD_ORIENT.LANDSCAPE
    wide.page_width, wide.page_height = Mm(297), Mm(210)
    wide.left_margin = Twips(720)
    wide.header.is_linked_to_previous = False
    wide.header.paragraphs[0].text = "landscape header"
    wide.header.add_paragraph("second line")
    wide.different_first_page_header_footer = True
    wide.first_page_header.paragraphs[0].text = "first page of landscape"
    d.add_paragraph("on landscape A4")
    d.add_table(rows=1, cols=1).cell(0, 0).text = "in a section's table"

    letter = d.add_section(WD_SECTION.ODD_PAGE)
    letter.orientation = WD_ORIENT.PORTRAIT
    letter.page_width, letter.page_height = Inches(8.5), Inches(11)
    letter.footer.is_linked_to_previous = False
    letter.footer.add_table(1, 2, Inches(4)).cell(0, 1).text = "footer table"
    letter.even_page_footer.paragraphs[0].text = "even footer"
    d.add_paragraph("on letter")
    d.add_paragraph("the last paragraph")
    return d


def test_sections_page_setup_and_content_agree():
    ours, theirs, _ = read_back(sections_document())
    assert_body_agrees(ours, theirs)
    our_sections = ours.sections()
    assert len(our_sections) == len(theirs.sections) == ours.structure().sections == 3
    for our_section, their_section in zip(our_sections, theirs.sections):
        assert our_section.id is None
        for ours_name, theirs_name in [
                ("page_width", "page_width"), ("page_height", "page_height"),
                ("margin_top", "top_margin"), ("margin_bottom", "bottom_margin"),
                ("margin_left", "left_margin"), ("margin_right", "right_margin")]:
            assert getattr(our_section, ours_name) == (
                getattr(their_section, theirs_name) / EMU_PER_TWIP), ours_name
        written = their_section._sectPr.find(qn("w:pgSz")).get(qn("w:orient"))
        assert our_section.orientation == written
        if written is None:
            assert their_section.orientation == WD_ORIENT.PORTRAIT
        else:
            assert our_section.orientation == their_section.orientation.xml_value
        their_content = list(their_paragraphs(their_section))
        assert [p.text for p in our_section.paragraphs] == [p.text for p in their_content]
        assert our_section.text == join_lines(p.text for p in their_content)
    assert [s.orientation for s in our_sections] == [None, "landscape", None]
    assert our_sections[0].page_width == 11906.0  # 210 mm, rounded to whole EMU


def their_header_footer_texts(theirs, kind):
    """Relationship id -> text of every header (or footer) part a section references."""
    texts = {}
    for section in theirs.sections:
        for reference in section._sectPr.findall(qn(f"w:{kind}Reference")):
            rel_id = reference.get(qn("r:id"))
            part = theirs.part.related_parts[rel_id]
            texts[rel_id] = join_lines(p.text for p in their_paragraphs(_PartStory(part)))
    return texts


class _PartStory:
    """A header or footer part walked as a story, whatever section refers to it."""

    def __init__(self, part):
        from docx.blkcntnr import BlockItemContainer
        self._container = BlockItemContainer(part.element, part)

    def iter_inner_content(self):
        return self._container.iter_inner_content()


@pytest.mark.parametrize("kind", ["header", "footer"])
def test_headers_and_footers_agree(kind):
    ours, theirs, _ = read_back(sections_document())
    views = ours.headers() if kind == "header" else ours.footers()
    expected = their_header_footer_texts(theirs, kind)
    assert {v.rel_id: v.text for v in views} == expected
    assert len(views) == len(expected) == getattr(ours.structure(), kind + "s")
    # The reference type (first page, even pages) does not reach `kind`.
    assert {v.kind for v in views} == {"default"}
    assert len(expected) == 3
