"""render_docx_markdown: structured content a caller holds, rendered as Markdown byte for byte."""
import json
import math

import pytest

import _quillmere_docx as qd
from structured_builders import (
    block, cell, content, content_control, diagnostic, field, heading, inline, link, list_item,
    mark, paragraph, revision, row, story, table, text,
)

BODY = "<!-- docx-story: body body -->\n\n"
TRUNCATION_NOTICE = ("The Markdown stopped at its byte limit; content after this point is not "
                     "included.")

DEEP_HEADING = "Heading levels deeper than 6 are rendered as level 6."
UNRESOLVED_MARKER = "Unresolved list markers are rendered as bullets."
HIDDEN_MARKER = "Hidden list markers are rendered as bullets."
LITERAL_MARKER = "List markers Markdown cannot number are kept as literal text."
FIELD_BLOCKS = "Field results that span blocks are rendered after their paragraph."
HIDDEN_TEXT = "Hidden text is rendered as visible text."
UNSAFE_LINK = "Link targets other than http, https, mailto and internal anchors are not linked."
SKIPPED_COLUMNS = "Skipped grid columns are not rendered in HTML tables."
HTML_MARKER = "List markers without a rendered value are left out of HTML tables."


def m(n):
    return f"<!-- docx-export:{n} -->"


def render(*blocks, **kw):
    return qd.render_docx_markdown(content(story(*blocks)), **kw)


def lossy(result):
    return [d["message"] for d in result["diagnostics"] if d["code"] == "markdown-lossy"]


BR = inline("break", breakType="line")
BOLD, ITALIC, UNDERLINE, HIDDEN = mark("bold"), mark("italic"), mark("underline"), mark("hidden")


def note_ref(kind, note_id):
    return inline("noteReference", noteKind=kind, noteId=note_id, story=None)


def image(alt):
    return inline("image", altText=alt, relationshipId="rId1", part=None, externalTarget=None)


# (name, blocks of one body story, Markdown after the story header, paragraph ids of the
# anchors in marker order, lossy notes)
GOLDEN = [
    ("paragraph and empty paragraph",
     [paragraph(para_id="A"), paragraph(text("Hello world"), para_id="B")],
     f"{m(0)}\n\n\n{m(1)}\nHello world\n", ["A", "B"], []),
    ("headings of outline levels 0, 5 and 8, leading space and a line break",
     [heading(0, text("  Top"), para_id="A"), heading(5, text("Five"), para_id="B"),
      heading(8, text("Eight"), BR, text("# two"), para_id="C")],
     f"{m(0)}\n# Top\n\n{m(1)}\n###### Five\n\n{m(2)}\n###### Eight<br># two\n",
     ["A", "B", "C"], [DEEP_HEADING]),
    ("list items by level, then a paragraph after an empty line",
     [list_item(text("one"), marker="1.", para_id="A"),
      list_item(text(" two"), level=1, marker="2)", para_id="B"),
      list_item(text("three"), level=2, marker="\u2022", fmt="bullet", para_id="C"),
      paragraph(text("after"), para_id="D")],
     f"{m(0)}\n1. one\n    {m(1)}\n    2) two\n        {m(2)}\n        - three\n\n{m(3)}\nafter\n",
     ["A", "B", "C", "D"], []),
    ("list markers Markdown cannot number, unresolved, hidden and empty ones",
     [list_item(text("a"), marker="a.", para_id="A"),
      list_item(text("b"), marker="1234567890.", para_id="B"),
      list_item(text("c"), marker=None, para_id="C"),
      list_item(text("d"), marker="3.", hidden=True, para_id="D"),
      list_item(text("e"), marker="", para_id="E"),
      list_item(text("f"), marker="*)", para_id="F")],
     f"{m(0)}\n- a. a\n{m(1)}\n- 1234567890. b\n{m(2)}\n- c\n{m(3)}\n- d\n{m(4)}\n- e\n"
     f"{m(5)}\n- \\*) f\n",
     ["A", "B", "C", "D", "E", "F"], [HIDDEN_MARKER, LITERAL_MARKER, UNRESOLVED_MARKER]),
    ("pipe table: the first row is the header, cells escape their vertical lines",
     [table(row(cell(paragraph(text("x|y"), para_id="C1")),
                cell(paragraph(text("p\\|q"), para_id="C2"))),
            row(cell(),
                cell(paragraph(text("l1"), BR, text("l2"),
                               inline("unsupported", element="k\\\\|", altText=None),
                               para_id="C3")),
                header=True))],
     f"{m(0)}\n| {m(1)}x\\|y | {m(2)}p\\\\\\|q |\n| --- | --- |\n"
     f"|  | {m(3)}l1<br>l2<!-- docx-unsupported: k\\\\\\| --> |\n",
     ["T1", "C1", "C2", "C3"], []),
    ("HTML island: spans, header cells, headings, list items, two paragraphs, a nested table",
     [table(row(cell(paragraph(text("H", marks=[BOLD]), text(" ", marks=[BOLD]), para_id="C1"),
                     grid_span=2), header=True),
            row(cell(paragraph(text("a<&"), para_id="C2"), row_span=3),
                cell(heading(7, text("h"), para_id="C3")),
                cell(list_item(text("li"), marker="1.", para_id="C4")),
                cell(row_span=0),
                cell(list_item(text("x"), hidden=True, para_id="C5"))),
            row(cell(paragraph(text("p1"), para_id="C6"),
                     paragraph(text("b"), BR, text("c"), para_id="C7")),
                cell(table(row(cell(paragraph(text("n"), para_id="C9"))), para_id="T2"))))],
     f"{m(0)}\n<table>\n"
     f'<tr><th colspan="2">{m(1)}<p><strong>H</strong><strong> </strong></p></th></tr>\n'
     f'<tr><td rowspan="3">{m(2)}<p>a&lt;&amp;</p></td><td>{m(3)}<h6>h</h6></td>'
     f"<td>{m(4)}<p>1. li</p></td><td>{m(5)}<p>x</p></td></tr>\n"
     f"<tr><td>{m(6)}<p>p1</p>{m(7)}<p>b<br>c</p></td>"
     f"<td>{m(8)}<table>\n<tr><td>{m(9)}<p>n</p></td></tr>\n</table>\n</td></tr>\n</table>\n",
     ["T1", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "T1", "C9"], [HTML_MARKER]),
    ("a table without rows; skipped grid columns; inlines and field results inside an island",
     [table(para_id="T1"),
      table(row(cell(paragraph(
          text("a"), text("l", link=link("https://x?a&b", 't"'), marks=[ITALIC]),
          text("r", revisions=[revision("deletion", "A")]), image(None), note_ref("footnote", "1"),
          field({"kind": "blocks", "blocks": [paragraph(text("r1"), para_id="R1")]}),
          para_id="C1")), before=1))],
     f"{m(0)}\n<table>\n</table>\n\n{m(1)}\n<table>\n<tr><td>{m(2)}<p>a"
     f'<a href="https://x?a&amp;b" title="t&quot;"><em>l</em></a><del data-author="A">r</del>'
     f'<img alt="image"><sup>[fn-1]</sup></p>{m(3)}<p>r1</p></td></tr>\n</table>\n',
     ["T1", "T1", "C1", "R1"], [FIELD_BLOCKS, SKIPPED_COLUMNS]),
    ("content control block and field results that span blocks",
     [content_control(paragraph(text("in"), para_id="C1")),
      paragraph(text("see "), field({"kind": "inline", "inlines": [text("v")]}),
                field({"kind": "blocks", "blocks": [paragraph(text("r1"), para_id="R1"),
                                                    paragraph(text("r2"), para_id="R2")]}),
                field({"kind": "missing"}), para_id="F")],
     f"{m(0)}\n{m(1)}\nin\n\n{m(2)}\nsee v\n\n{m(3)}\nr1\n\n{m(4)}\nr2\n",
     ["P1", "C1", "F", "R1", "R2"], [FIELD_BLOCKS]),
    ("section and page breaks, unsupported blocks whose element holds hyphens",
     [block("sectionBreak", "A", sectionIndex=0, breakType="nextPage"),
      block("break", "B", breakType="page"),
      block("unsupported", "C", element="w:a--b"),
      block("unsupported", "D", element="---->")],
     f"{m(0)}\n<!-- docx-section-break: nextPage -->\n\n{m(1)}\n<!-- docx-break: page -->\n\n"
     f"{m(2)}\n<!-- docx-unsupported: w:a- -b -->\n\n{m(3)}\n<!-- docx-unsupported: - - - -&gt; -->\n",
     ["A", "B", "C", "D"], []),
    ("marks nest with the first innermost, around the core of the text only",
     [paragraph(text("w", marks=[UNDERLINE, BOLD]), text(" b ", marks=[BOLD]),
                text("i", marks=[ITALIC]), text("  ", marks=[BOLD, HIDDEN]),
                text("s", marks=[mark("strike")]), text("2", marks=[mark("subscript")]),
                text("3", marks=[mark("superscript")]), text("h", marks=[HIDDEN]))],
     f"{m(0)}\n**<u>w</u>** **b** *i*  ~~s~~<sub>2</sub><sup>3</sup>h\n", ["P1"], [HIDDEN_TEXT]),
    ("accepted links, destinations escaped, titles escaped",
     [paragraph(text("a", link=link("https://e.com/x y(1)?a=1&b=2")),
                text("m", link=link("mailto:a@b.c", 'say "hi" & <b>\\\n'))),
      paragraph(text("n", link=link("#name")), image(None), note_ref("footnote", "7 x"),
                note_ref("endnote", "2"), para_id="B")],
     f"{m(0)}\n[a](https://e.com/x%20y%281%29?a=1&amp;b=2)"
     f'[m](mailto:a@b.c "say \\"hi\\" \\& \\<b\\>\\\\ ")\n\n'
     f"{m(1)}\n[n](#name)![image]()[^fn-7-x][^en-2]\n", ["P1", "B"], []),
    ("refused links: a script scheme in mixed case, with blanks, with an encoded colon",
     [paragraph(*[text(str(i), link=link(href)) for i, href in enumerate([
         "JaVaScRiPt:alert(1)", "java script:x", "java\tscript:x", "javascript&#58;x",
         "javascript&colon;x", "javascript%3Ax", "javascript&#x3a;x", "data:text/html,x", ""])])],
     f"{m(0)}\n012345678\n", ["P1"], [UNSAFE_LINK]),
    ("revisions keep author, date and move; two nest with the first innermost",
     [paragraph(text("i", revisions=[revision("insertion", "Ann")]),
                text("d", revisions=[revision("deletion", None, "2024-01-01")]),
                text("f", revisions=[revision("moveFrom")]),
                text("t", revisions=[revision("moveTo", "O'\"Hara")]),
                text("x", link=link("#b"), revisions=[revision("insertion", "A"),
                                                     revision("deletion", "B")]))],
     f'{m(0)}\n<ins data-author="Ann">i</ins><del data-date="2024-01-01">d</del>'
     f'<del data-move="from">f</del><ins data-move="to" data-author="O&#39;&quot;Hara">t</ins>'
     f'<del data-author="B"><ins data-author="A">[x](#b)</ins></del>\n', ["P1"], []),
    ("comment references write nothing, not even their link or revision",
     [paragraph(text("a"), inline("commentReference", commentId="1", story=None,
                                  link=link("javascript:x"), revisions=[revision("insertion")]),
                text("b"))],
     f"{m(0)}\nab\n", ["P1"], []),
    ("escapes: asterisk, low line, brackets, backslash, grave, vertical line, tilde, ampersands",
     [paragraph(text("*_[]<>\\`|~ a &b &1 &# & &"), para_id="A"), paragraph(text("wow!"), para_id="B"),
      paragraph(text("wow! "), image("alt!"), para_id="C")],
     f"{m(0)}\n\\*\\_\\[\\]\\<\\>\\\\\\`\\|\\~ a \\&b \\&1 \\&# & &\n\n{m(1)}\nwow\\!\n\n"
     f"{m(2)}\nwow! ![alt\\!]()\n", ["A", "B", "C"], []),
    ("line starts after hard breaks are protected; tabs, column breaks, inline controls",
     [paragraph(text("# not"), BR, text("- no"), BR, text("1. x"), BR, text("    code"), BR,
                text("+ p"), BR, text("= e"), BR, text("12) y"), BR, text("2020."), BR,
                inline("tab"), inline("break", breakType="column"),
                inline("contentControl", control=content_control()["control"],
                       inlines=[text("cc")]),
                inline("unsupported", element="w:x--y", altText="alt*"))],
     f"{m(0)}\n\\# not\\\n\\- no\\\n1\\. x\\\n&#32;   code\\\n\\+ p\\\n\\= e\\\n12\\) y\\\n2020.\\\n"
     f"&#9;<!-- docx-break: column -->cc<!-- docx-unsupported: w:x- -y -->alt\\*\n", ["P1"], []),
]


@pytest.mark.parametrize("blocks, expected, ids, notes",
                         [row_[1:] for row_ in GOLDEN], ids=[row_[0] for row_ in GOLDEN])
def test_golden_markdown(blocks, expected, ids, notes):
    given = [diagnostic("from the export")]
    result = qd.render_docx_markdown(content(story(*blocks), diagnostics=given))
    assert result["markdown"] == BODY + expected
    assert [a["marker"] for a in result["anchors"]] == [f"docx-export:{i}" for i in range(len(ids))]
    anchor_ids = [a["anchor"].get("paraId", "T1") for a in result["anchors"]]
    assert anchor_ids == ids
    assert result["diagnostics"] == given + [
        {"code": "markdown-lossy", "severity": "info", "anchor": None, "message": n} for n in notes]
    assert result["truncated"] is False
    assert list(result) == ["markdown", "anchors", "diagnostics", "truncated"]


def test_story_headers_and_note_definitions():
    result = qd.render_docx_markdown(content(
        story(story_id="x--<&"),
        story(paragraph(text("n1"), para_id="A"), paragraph(text("n2"), para_id="B"),
              story_id="fn:1", kind="footnote", note_id="1 a_b"),
        story(heading(0, text("e"), para_id="C"), story_id="en:2", kind="endnote", note_id="2"),
        story(paragraph(text("f"), para_id="D"), story_id="fn:3", kind="footnote"),
        story(list_item(text("h"), marker="1."), story_id="hdr", kind="header"),
        story(table(row(cell())), story_id="fn:4", kind="footnote", note_id="4")))
    assert result["markdown"] == (
        "<!-- docx-story: x- -&lt;&amp; body -->\n\n"
        f"<!-- docx-story: fn:1 footnote -->\n\n{m(0)}\n[^fn-1-a-b]: n1\n\n{m(1)}\nn2\n\n"
        f"<!-- docx-story: en:2 endnote -->\n\n{m(2)}\n[^en-2]: # e\n\n"
        f"<!-- docx-story: fn:3 footnote -->\n\n{m(3)}\nf\n\n"
        f"<!-- docx-story: hdr header -->\n\n{m(4)}\n1. h\n\n"
        f"<!-- docx-story: fn:4 footnote -->\n\n{m(5)}\n|  |\n| --- |\n")


def test_no_stories_gives_empty_markdown_with_the_contents_flags():
    given = [diagnostic("kept")]
    result = qd.render_docx_markdown(content(diagnostics=given, truncated=True))
    assert result == {"markdown": "", "anchors": [], "diagnostics": given, "truncated": True}


# ---- the byte limit ----

@pytest.mark.parametrize("max_bytes, code, message", [
    (1023, "invalid-options", "maxBytes must be at least 1024"),
    (67108865, "limit-exceeded", "maxBytes may be at most 67108864"),
])
def test_max_bytes_out_of_range_is_refused(max_bytes, code, message):
    with pytest.raises(qd.ExportError) as info:
        render(paragraph(text("x")), max_bytes=max_bytes)
    assert str(info.value) == f"{code}: {message}"
    failure = info.value.failure
    assert failure == {"code": code, "target": None, "message": message}
    assert list(failure) == ["code", "target", "message"]


@pytest.mark.parametrize("max_bytes", [1024, 67108864])
def test_max_bytes_at_the_range_ends_is_accepted(max_bytes):
    assert render(paragraph(text("x")), max_bytes=max_bytes)["truncated"] is False


def fill(n):
    """A paragraph whose block makes the text BODY + block exactly n bytes long."""
    return paragraph(text("a" * (n - len(BODY) - len(m(0)) - 3)))


def test_a_block_that_makes_the_text_exactly_max_bytes_is_kept():
    result = render(fill(1024), max_bytes=1024)
    assert result["truncated"] is False
    assert len(result["markdown"].encode()) == 1023  # one of the two closing line feeds trimmed
    assert [d["code"] for d in result["diagnostics"]] == []


def test_one_byte_more_drops_the_block_and_leaves_the_story_header():
    given = [diagnostic("kept")]
    result = qd.render_docx_markdown(
        content(story(fill(1025), paragraph(text("later"))), diagnostics=given), max_bytes=1024)
    assert result["markdown"] == "<!-- docx-story: body body -->\n"
    assert result["anchors"] == []
    assert result["truncated"] is True
    assert result["diagnostics"] == given + [
        {"code": "truncated", "severity": "warning", "anchor": None, "message": TRUNCATION_NOTICE}]


def test_a_dropped_block_takes_back_its_anchors_and_its_own_lossy_notes():
    kept = paragraph(text("h", marks=[HIDDEN]), para_id="A")
    dropped = paragraph(text("h", marks=[HIDDEN]), text("x", link=link("javascript:x")),
                        text("a" * 2000), para_id="B")
    result = render(kept, dropped, max_bytes=1024)
    assert result["markdown"] == f"{BODY}{m(0)}\nh\n"
    assert [a["anchor"]["paraId"] for a in result["anchors"]] == ["A"]
    assert lossy(result) == [HIDDEN_TEXT]
    assert result["diagnostics"][-1]["message"] == TRUNCATION_NOTICE


def test_content_already_truncated_gives_no_second_notice():
    result = qd.render_docx_markdown(content(story(paragraph(text("x"))), truncated=True))
    assert result["truncated"] is True
    assert result["diagnostics"] == []


def test_a_huge_block_at_the_end_of_the_room_is_dropped_whole():
    big = table(*[row(cell(paragraph(text("x" * 100)))) for _ in range(2000)])
    result = render(paragraph(text("first"), para_id="A"), big, max_bytes=4096)
    assert result["markdown"] == f"{BODY}{m(0)}\nfirst\n"
    assert result["truncated"] is True


# ---- refusals of the binding ----

def test_schema_version_2_is_refused_with_its_position():
    text_ = json.dumps(content(version=2))
    column = text_.index("2,") + 1
    with pytest.raises(ValueError) as info:
        qd.render_docx_markdown(content(version=2))
    assert str(info.value) == (
        "invalid structured content: structured content schema version 2 is not supported; "
        f"expected 1 at line 1 column {column}")


@pytest.mark.parametrize("given, error, needle", [
    ({k: v for k, v in content().items() if k != "stories"}, ValueError, "missing field `stories`"),
    (content(story(paragraph(text("x")), story_id=math.nan)), ValueError, "invalid structured content: "),
    (content(diagnostics=[diagnostic(math.inf)]), ValueError, "invalid structured content: "),
    ("a str", ValueError, "invalid structured content: invalid type: string"),
    ({"schemaVersion": 1, "x": object()}, TypeError, "not JSON serializable"),
])
def test_content_that_is_not_structured_content_is_refused(given, error, needle):
    with pytest.raises(error) as info:
        qd.render_docx_markdown(given)
    assert needle in str(info.value)


def test_arguments_are_checked():
    with pytest.raises(TypeError):
        qd.render_docx_markdown()
    with pytest.raises(TypeError):
        qd.render_docx_markdown(content(), 2048)  # max_bytes is keyword-only
    with pytest.raises(OverflowError, match="out of range integral type conversion attempted"):
        qd.render_docx_markdown(content(), max_bytes=-1)


def test_content_nested_past_the_readers_bound_is_refused():
    deep = paragraph(text("x"))
    for _ in range(70):
        deep = content_control(deep)
    with pytest.raises(ValueError, match=r"^invalid structured content: recursion limit exceeded "
                                         r"at line 1 column \d+$"):
        qd.render_docx_markdown(content(story(deep)))
