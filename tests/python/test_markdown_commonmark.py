"""The Markdown as an independent CommonMark reader reads it: emphasis across runs, protected line
starts, list items and numbered headings, each with its golden text; every character with exactly
its marks over random runs; python-docx documents read back block by block. Also what the export
leaves out (the paragraph seeding adds) and what it now reads (hyperlinks nested in hyperlinks)."""
import io
import re
from html.parser import HTMLParser

import docx
import pytest
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from hypothesis import given, settings, strategies as st
from markdown_it import MarkdownIt

import _quillmere_docx as qd
from conftest import package
from structured_builders import cell, content, heading, inline, list_item, mark, paragraph, row, story, table, text

BODY = "<!-- docx-story: body body -->\n\n"
NESTED_LINK_WARNING = ("A hyperlink nested in another hyperlink was read as part of the outer one; its own "
                       "target was dropped.")
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def m(n):
    return f"<!-- docx-export:{n} -->"


# ---- reading the Markdown back ----

READER = MarkdownIt("commonmark").enable(["strikethrough", "table"])
MARK_OF_TAG = {"strong": "bold", "em": "italic", "u": "underline", "s": "strike", "sub": "subscript",
               "sup": "superscript"}
BLOCK_TAGS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "pre", "code"}


class Blocks(HTMLParser):
    """The reader's blocks in order: (tag, [(character, frozenset of marks)])."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.blocks, self._open, self._marks = [], [], []

    def handle_starttag(self, tag, attrs):
        if tag in MARK_OF_TAG:
            self._marks.append(MARK_OF_TAG[tag])
        elif tag in BLOCK_TAGS:
            self.blocks.append((tag, []))
            self._open.append(self.blocks[-1])

    def handle_endtag(self, tag):
        if tag in MARK_OF_TAG and MARK_OF_TAG[tag] in self._marks:
            del self._marks[len(self._marks) - 1 - self._marks[::-1].index(MARK_OF_TAG[tag])]
        elif tag in BLOCK_TAGS and self._open and self._open[-1][0] == tag:
            self._open.pop()

    def handle_data(self, data):
        if self._open:
            self._open[-1][1].extend((c, frozenset(self._marks)) for c in data)


def read_blocks(markdown):
    """The blocks without the line feeds that the reader's HTML puts around nested blocks (and
    the blanks of a list item's nested markers)."""
    parser = Blocks()
    parser.feed(READER.render(markdown))
    blocks = []
    for tag, chars in parser.blocks:
        edge = " \n" if tag == "li" else "\n"
        while chars and chars[0][0] in edge:
            chars.pop(0)
        while chars and chars[-1][0] in edge:
            chars.pop()
        blocks.append((tag, chars))
    return blocks


def block_texts(markdown):
    return [(tag, "".join(c for c, _ in chars)) for tag, chars in read_blocks(markdown)]


def spans(chars):
    """Characters grouped by their marks: [(text, sorted marks)]."""
    out = []
    for c, marks in chars:
        key = tuple(sorted(marks))
        if out and out[-1][1] == key:
            out[-1] = (out[-1][0] + c, key)
        else:
            out.append((c, key))
    return out


B, I, U, S = mark("bold"), mark("italic"), mark("underline"), mark("strike")
BR = inline("break", breakType="line")

# (name, blocks, Markdown after the story header, the reader's blocks as (tag, spans))
CASES = [
    ("a bold italic run, then an italic one: the italic opens once",
     [paragraph(text("b", marks=[B, I]), text(".", marks=[I]))],
     f"{m(0)}\n***b**.*\n",
     [("p", [("b", ("bold", "italic")), (".", ("italic",))])]),
    ("an italic bold run, then an italic one: the second italic cannot follow the closing one",
     [paragraph(text("b", marks=[I, B]), text(".", marks=[I]))],
     f"{m(0)}\n***b***<em>.</em>\n",
     [("p", [("b", ("bold", "italic")), (".", ("italic",))])]),
    ("runs sharing bold inside a word share one pair of delimiters",
     [paragraph(text("ab", marks=[B]), text("cd", marks=[B, I]), text("ef", marks=[B]), text("gh"))],
     f"{m(0)}\n**ab*cd*ef**gh\n",
     [("p", [("ab", ("bold",)), ("cd", ("bold", "italic")), ("ef", ("bold",)), ("gh", ())])]),
    ("a mark opened again beside the three asterisks it was opened with takes the HTML element",
     [paragraph(text("a", marks=[B, I, U]), text("b", marks=[I, B]), text("c", marks=[B]), text("d", marks=[B, I]))],
     f"{m(0)}\n<u>***a***</u>***b*c<em>d</em>**\n",
     [("p", [("a", ("bold", "italic", "underline")), ("b", ("bold", "italic")), ("c", ("bold",)),
             ("d", ("bold", "italic"))])]),
    ("bold punctuation inside a word takes the HTML element",
     [paragraph(text("a"), text("(b)", marks=[B]), text("c"), text("[d]", marks=[I]), text("e"))],
     f"{m(0)}\na<strong>(b)</strong>c<em>\\[d\\]</em>e\n",
     [("p", [("a", ()), ("(b)", ("bold",)), ("c", ()), ("[d]", ("italic",)), ("e", ())])]),
    ("strike and underline across runs; white space between runs stays outside their marks",
     [paragraph(text("x", marks=[S]), text("y", marks=[S, U]), text(" z ", marks=[S]))],
     f"{m(0)}\n~~x<u>y</u>~~ ~~z~~\n",
     [("p", [("x", ("strike",)), ("y", ("strike", "underline")), (" ", ()), ("z", ("strike",))])]),
    ("a run bold alone where the text allows keeps its Markdown",
     [paragraph(text("(a)", marks=[B]), text(" and "), text("S", marks=[B]), text("ection"))],
     f"{m(0)}\n**(a)** and **S**ection\n",
     [("p", [("(a)", ("bold",)), (" and ", ()), ("S", ("bold",)), ("ection", ())])]),
    ("a tab and four spaces that start a paragraph or a line after a break stay text",
     [paragraph(text("\tcode"), para_id="A"), paragraph(text("    four"), para_id="B"),
      paragraph(text("a"), BR, text("    b"), BR, text(" \tc"), para_id="C")],
     f"{m(0)}\n&#9;code\n\n{m(1)}\n&#32;   four\n\n{m(2)}\na\\\n&#32;   b\\\n&#32;\tc\n",
     [("p", [("\tcode", ())]), ("p", [("    four", ())]), ("p", [("a\n    b\n \tc", ())])]),
    ("list items that follow no list item, or jump levels, are never indented as code",
     [paragraph(text("p"), para_id="A"), list_item(text("x"), level=1, marker="1.", para_id="B"),
      paragraph(text("q"), para_id="C"), list_item(text("a"), marker="\u2022", fmt="bullet", para_id="D"),
      list_item(text("b"), level=3, marker="1.", para_id="E"),
      list_item(text("    c"), level=4, marker="2.", para_id="F")],
     f"{m(0)}\np\n\n{m(1)}\n1. x\n\n{m(2)}\nq\n\n{m(3)}\n- a\n     {m(4)}\n     1. b\n"
     f"           {m(5)}\n           2. c\n",
     [("p", [("p", ())]), ("li", [("x", ())]), ("p", [("q", ())]), ("li", [("a", ())]), ("li", [("b", ())]),
      ("li", [("c", ())])]),
    ("numbered headings are headings with their markers, and end the list before them",
     [list_item(text("one"), marker="1.", para_id="A"),
      list_item(text("Intro"), marker="2.", heading_level=0, para_id="B"),
      list_item(text(" Scope"), marker="2.1", level=1, heading_level=1, para_id="C"),
      list_item(text("Deep"), marker=None, heading_level=7, para_id="D")],
     f"{m(0)}\n1. one\n\n{m(1)}\n# 2. Intro\n\n{m(2)}\n## 2.1 Scope\n\n{m(3)}\n###### Deep\n",
     [("li", [("one", ())]), ("h1", [("2. Intro", ())]), ("h2", [("2.1 Scope", ())]), ("h6", [("Deep", ())])]),
    ("hashes that end a heading stay its text",
     [heading(0, text("Issue #"), para_id="A"), heading(1, text("C##"), para_id="B")],
     f"{m(0)}\n# Issue \\#\n\n{m(1)}\n## C\\##\n",
     [("h1", [("Issue #", ())]), ("h2", [("C##", ())])]),
    ("marks in a pipe-table cell",
     [table(row(cell(paragraph(text("(a)", marks=[B]), text("b")))), para_id="T")],
     f"{m(0)}\n| {m(1)}<strong>(a)</strong>b |\n| --- |\n",
     [("th", [("(a)", ("bold",)), ("b", ())])]),
]


@pytest.mark.parametrize("blocks, expected, reading", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_markdown_reads_back_as_the_document_says(blocks, expected, reading):
    markdown = qd.render_docx_markdown(content(story(*blocks)))["markdown"]
    assert markdown == BODY + expected
    read = read_blocks(markdown)
    assert [(tag, spans(chars)) for tag, chars in read] == reading
    html = READER.render(markdown)
    assert "<pre>" not in html and "<code>" not in html
    assert "\\" not in "".join(c for _, chars in read for c, _ in chars)


# ---- every character with exactly its marks ----

MARK_NAMES = ["bold", "italic", "underline", "strike", "subscript", "superscript"]
RUN_TEXT = st.text(alphabet=st.sampled_from(list("ab Z09*_()[].,!?:;'\"-+#<>&~`|\\/=") +
                                            ["\u00e9", "\u4e2d", "\U0001F600", "\u20ac", "\u00bf"]),
                   min_size=1, max_size=8)
RUNS = st.lists(st.tuples(RUN_TEXT, st.lists(st.sampled_from(MARK_NAMES), max_size=3, unique=True)),
                min_size=1, max_size=6)
LEADING = st.text(alphabet=" \t", max_size=6)
# A paragraph that is only a number and its period or parenthesis reads as an empty list item.
LONE_NUMBER = re.compile(r"^\d{1,9}[.)]$")


def columns(blank):
    column = 0
    for c in blank:
        column = column + 1 if c == " " else column + 4 - column % 4
    return column


@settings(max_examples=600, deadline=None)
@given(LEADING, RUNS)
def test_every_character_reads_back_with_exactly_its_marks(leading, runs):
    runs = [(leading + runs[0][0], runs[0][1])] + runs[1:]
    whole = "".join(t for t, _ in runs)
    if not whole.strip() or LONE_NUMBER.match(whole.strip()):
        return
    expected = []
    for t, names in runs:
        core = t.strip()
        start = len(t) - len(t.lstrip())
        for k, c in enumerate(t):
            inside = core and start <= k < start + len(core)
            expected.append((c, frozenset(names) if inside else frozenset()))
    inlines = [text(t, marks=[mark(n) for n in names] or None) for t, names in runs]
    markdown = qd.render_docx_markdown(content(story(paragraph(*inlines))))["markdown"]
    read = read_blocks(markdown)
    assert [tag for tag, _ in read] == ["p"], markdown
    chars = read[0][1]
    # Readers drop the blanks that end a paragraph, and those that start it unless they indent
    # it as far as code would be.
    blank = len(whole) - len(whole.lstrip(" \t"))
    if columns(whole[:blank]) < 4:
        expected = expected[blank:]
    while expected and expected[-1][0] in " \t":
        expected.pop()
    assert "".join(c for c, _ in chars) == "".join(c for c, _ in expected), markdown
    # White space at the edges of a run stands outside its marks, so only the other characters
    # are compared.
    assert [x for x in chars if not x[0].isspace()] == [x for x in expected if not x[0].isspace()], markdown


# ---- python-docx documents, block by block ----

def hyperlink(parent, anchor, *parts):
    """A w:hyperlink to a bookmark, holding runs (str) and other hyperlinks (elements)."""
    link = OxmlElement("w:hyperlink")
    link.set(qn("w:anchor"), anchor)
    for part in parts:
        if isinstance(part, str):
            r = OxmlElement("w:r")
            if part == "\t":
                r.append(OxmlElement("w:tab"))
            else:
                t = OxmlElement("w:t")
                t.text = part
                t.set("{http://www.w3.org/XML/1998/namespace}space", "preserve")
                r.append(t)
            link.append(r)
        else:
            link.append(part)
    if parent is not None:
        parent.append(link)
    return link


def corpus_package():
    d = docx.Document()
    d.add_heading("Report", level=1)
    p = d.add_paragraph()
    for words, bold, italic, underline, strike in [
            ("Mixed ", True, False, False, False), ("bold", True, True, False, False),
            ("italic", False, True, False, False), (".", False, True, False, False),
            (" (note)", False, False, True, False), ("a(b)c", True, False, False, False),
            ("gone", False, False, False, True), ("S", True, False, False, False), ("ection", False, False, False, False)]:
        run = p.add_run(words)
        run.bold, run.italic, run.underline, run.font.strike = bold, italic, underline, strike
    for level, title in [(1, "Numbered intro"), (2, "Numbered scope")]:
        h = d.add_heading(title, level=level)
        num = OxmlElement("w:numPr")
        ilvl, num_id = OxmlElement("w:ilvl"), OxmlElement("w:numId")
        ilvl.set(qn("w:val"), "0")
        num_id.set(qn("w:val"), "5")
        num.append(ilvl)
        num.append(num_id)
        h._p.get_or_add_pPr().append(num)
    for code in ["    def f():", "\treturn 1", "        nested = [x * 2 for x in y]"]:
        d.add_paragraph(code)
    d.add_paragraph("First item", style="List Number")
    d.add_paragraph("Second *item*", style="List Number")
    toc = d.add_paragraph()
    hyperlink(toc._p, "_Toc1", "Introduction", "\t", hyperlink(None, "_Toc1", "3"))
    t = d.add_table(rows=2, cols=2)
    for r_, row_ in enumerate(t.rows):
        for c_, cell_ in enumerate(row_.cells):
            cell_.text = f"r{r_}c{c_} *x*"
    out = io.BytesIO()
    d.save(out)
    return out.getvalue()


def test_python_docx_corpus_reads_back_block_by_block():
    data = corpus_package()
    theirs = docx.Document(io.BytesIO(data))
    # python-docx's own element tree: the text of every w:t and w:tab, the nested link's included.
    expected = []
    for p in theirs.paragraphs:
        said = "".join(e.text or "" if e.tag == qn("w:t") else "\t"
                       for e in p._p.iter(qn("w:t"), qn("w:tab")) if e.getparent().tag == qn("w:r"))
        if said:
            expected.append(said)
    expected += [c.text for r_ in theirs.tables[0].rows for c in r_.cells]
    document = qd.Document.open(data)
    for view in ["accepted", "original", "markup"]:
        markdown = document.export_markdown(revision_view=view)["markdown"]
        read = block_texts(markdown)
        shown = [t for _, t in read]
        # Documented difference: a numbered heading shows its marker before its text.
        shown = [re.sub(r"^\d+\. ", "", t) if tag.startswith("h") else t for tag, t in read]
        assert shown == expected, view
        assert "<pre>" not in READER.render(markdown)
    structured = document.export_structured(revision_view="accepted")
    assert structured["stories"][0]["blocks"][-1]["kind"] == "table"


# ---- the paragraph that seeding adds ----

def test_the_paragraph_seeding_adds_after_a_final_table_is_not_exported():
    d = docx.Document()
    d.add_paragraph("before")
    d.add_table(rows=1, cols=1).rows[0].cells[0].text = "cell"
    out = io.BytesIO()
    d.save(out)
    document = qd.Document.open(out.getvalue())
    blocks = document.export_structured(revision_view="accepted")["stories"][0]["blocks"]
    assert [b["kind"] for b in blocks] == ["paragraph", "table"]
    markdown = document.export_markdown(revision_view="accepted")
    assert len(markdown["anchors"]) == 3  # the paragraph, the table and its cell
    assert markdown["markdown"].endswith("| --- |\n")
    # The paragraph, the table and its cell's paragraph fit three blocks; the added paragraph
    # would have been a fourth.
    assert document.export_structured(revision_view="accepted", max_blocks=3)["truncated"] is False


# ---- hyperlinks nested in hyperlinks ----

def test_text_of_a_hyperlink_nested_in_a_hyperlink_is_the_outer_links():
    body = (f'<w:document xmlns:w="{W}"><w:body><w:p><w:hyperlink w:anchor="_Toc1">'
            '<w:r><w:t>Introduction</w:t></w:r><w:r><w:tab/></w:r>'
            '<w:hyperlink w:anchor="_Toc9"><w:r><w:t>3</w:t></w:r>'
            '<w:hyperlink w:anchor="_Toc8"><w:r><w:t>!</w:t></w:r></w:hyperlink></w:hyperlink>'
            '</w:hyperlink></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p></w:body></w:document>')
    document = qd.Document.open(package([("word/document.xml", body.encode())]))
    # The plain text takes a link's text without its tabs.
    assert document.text == "Introduction3!\nnext"
    assert [p.text for p in document.paragraphs()] == ["Introduction3!", "next"]
    assert document.warnings == [NESTED_LINK_WARNING]
    markdown = document.export_markdown(revision_view="accepted")["markdown"]
    assert block_texts(markdown) == [("p", "Introduction\t3!"), ("p", "next")]
    assert set(re.findall(r"\]\(([^)]*)\)", markdown)) == {"#_Toc1"}
    inlines = document.export_structured(revision_view="accepted")["stories"][0]["blocks"][0]["paragraph"]["inlines"]
    assert {i["link"]["href"] for i in inlines} == {"#_Toc1"}


def test_hyperlinks_nested_past_the_nesting_limit_are_refused():
    inner = "<w:r><w:t>x</w:t></w:r>"
    for _ in range(200):
        inner = f'<w:hyperlink w:anchor="a">{inner}</w:hyperlink>'
    body = f'<w:document xmlns:w="{W}"><w:body><w:p>{inner}</w:p></w:body></w:document>'
    with pytest.raises(qd.DocxError, match="nestingDepth"):
        qd.Document.open(package([("word/document.xml", body.encode())]))


def test_a_document_without_nested_hyperlinks_has_no_warning():
    body = (f'<w:document xmlns:w="{W}"><w:body><w:p><w:hyperlink w:anchor="a"><w:r><w:t>x</w:t></w:r>'
            '</w:hyperlink></w:p></w:body></w:document>')
    assert qd.Document.open(package([("word/document.xml", body.encode())])).warnings == []
