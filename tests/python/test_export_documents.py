"""Document.export_structured on documents built with python-docx, with tracked changes and odd
numbering written into them as XML: what each paragraph becomes (paragraph, heading, list item or
an unsupported "w:p"), its marks, links, breaks and anchors, section breaks, the three revision
views, and the block and byte limits over the same documents."""
import io

import docx
import pytest
from docx.enum.section import WD_SECTION
from docx.enum.text import WD_BREAK, WD_UNDERLINE
from docx.oxml import OxmlElement, parse_xml
from docx.oxml.ns import nsdecls, qn

import _quillmere_docx as qd
from test_export_blocks import block_count, prefix_of
from test_export_inlines import joined
from test_structured_export import compact
from test_structured_walks import add_hyperlink

AUTHOR = 'w:author="Ann" w:date="2024-01-02T00:00:00Z"'
BOUNDARIES = "A tracked paragraph-mark change moves this paragraph's boundaries, which this view cannot reconstruct."


def opened(d):
    buf = io.BytesIO()
    d.save(buf)
    return qd.Document.open(buf.getvalue())


def add_xml(d, *paragraphs):
    """Appends raw w:p elements to the body, before its final section properties."""
    body = d.element.body
    for xml in paragraphs:
        body.insert(len(body) - 1, parse_xml(xml.replace("<w:p>", f"<w:p {nsdecls('w')}>", 1)))


def export(doc, view="accepted", **options):
    return doc.export_structured(revision_view=view, **options)


def body_blocks(result):
    return result["stories"][0]["blocks"]


def texts(block):
    return [i.get("text") for i in block["paragraph"]["inlines"]]


def diagnostics_of(result, anchor):
    return [(d["code"], d["message"]) for d in result["diagnostics"] if d["anchor"] == anchor]


# ---- Headings, list items, marks, links, breaks and sections ----

def headings_and_lists():
    d = docx.Document()
    d.add_heading("Title text", 0)
    for level in range(1, 10):
        d.add_heading(f"Level {level}", level)
    for text in ("one", "two", "three"):
        d.add_paragraph(text, style="List Number")
    d.add_paragraph("dot", style="List Bullet")
    return d


def test_headings_come_from_the_outline_levels_of_the_built_in_styles():
    blocks = body_blocks(export(opened(headings_and_lists())))
    # The template's Title style carries no outline level and its id is no "HeadingN", so its
    # paragraph stays a paragraph.
    assert (blocks[0]["kind"], blocks[0]["paragraph"]["styleId"], texts(blocks[0])) == (
        "paragraph", "Title", ["Title text"])
    assert [(b["kind"], b["paragraph"]["styleId"], b["heading"]) for b in blocks[1:10]] == [
        ("heading", f"Heading{k}", {"outlineLevel": k - 1, "source": {"kind": "style", "styleId": f"Heading{k}"}})
        for k in range(1, 10)]


def test_a_title_style_with_an_outline_level_is_a_heading():
    d = headings_and_lists()
    level = OxmlElement("w:outlineLvl")
    level.set(qn("w:val"), "0")
    d.styles["Title"].element.get_or_add_pPr().append(level)
    title = body_blocks(export(opened(d)))[0]
    assert (title["kind"], title["heading"]) == ("heading", {"outlineLevel": 0,
                                                            "source": {"kind": "style", "styleId": "Title"}})


def test_list_number_and_list_bullet_give_markers_in_order():
    result = export(opened(headings_and_lists()))
    items = body_blocks(result)[10:14]
    assert [b["kind"] for b in items] == ["listItem"] * 4
    assert [(b["list"]["numId"], b["list"]["level"], b["list"]["format"], b["list"]["marker"], b["list"]["suffix"],
             b["list"]["markerHidden"], b["heading"]) for b in items] == [
        ("5", 0, "decimal", "1.", "tab", False, None),
        ("5", 0, "decimal", "2.", "tab", False, None),
        ("5", 0, "decimal", "3.", "tab", False, None),
        ("1", 0, "bullet", "\u2022", "tab", False, None),
    ]
    assert result["diagnostics"] == []


NUMBERING = (
    '<w:abstractNum {ns} w:abstractNumId="90">'
    '<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="upperRoman"/><w:suff w:val="space"/>'
    '<w:lvlText w:val="%1)"/></w:lvl>'
    '<w:lvl w:ilvl="1"><w:start w:val="26"/><w:numFmt w:val="lowerLetter"/><w:suff w:val="nothing"/>'
    '<w:lvlText w:val="%1.%2"/><w:rPr><w:vanish/></w:rPr></w:lvl>'
    '<w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="ordinal"/><w:lvlText w:val="%1.%3"/></w:lvl>'
    '</w:abstractNum>')


def numbered(num_id, level, text):
    return (f'<w:p><w:pPr><w:numPr><w:ilvl w:val="{level}"/><w:numId w:val="{num_id}"/></w:numPr></w:pPr>'
            f'<w:r><w:t>{text}</w:t></w:r></w:p>')


def test_numbering_formats_suffixes_and_unresolved_markers():
    d = docx.Document()
    numbering = d.part.numbering_part.element
    # Abstract numberings come before the instances in the numbering part.
    numbering.insert(0, parse_xml(NUMBERING.format(ns=nsdecls("w"))))
    numbering.append(parse_xml(f'<w:num {nsdecls("w")} w:numId="90"><w:abstractNumId w:val="90"/></w:num>'))
    add_xml(d, numbered(90, 0, "first"), numbered(90, 1, "nested"), numbered(90, 1, "again"),
            numbered(90, 0, "second"), numbered(90, 1, "restarted"), numbered(90, 2, "ordinal"), numbered(0, 0, "none"),
            numbered(90, 9, "too deep"), numbered(90, -1, "negative"))
    result = export(opened(d))
    blocks = body_blocks(result)
    assert [(b["kind"], b.get("list") and (b["list"]["level"], b["list"]["format"], b["list"]["marker"],
                                           b["list"]["suffix"], b["list"]["markerHidden"])) for b in blocks] == [
        ("listItem", (0, "upperRoman", "I)", "space", False)),
        ("listItem", (1, "lowerLetter", "I.z", "nothing", True)),
        ("listItem", (1, "lowerLetter", "I.aa", "nothing", True)),
        ("listItem", (0, "upperRoman", "II)", "space", False)),
        ("listItem", (1, "lowerLetter", "II.z", "nothing", True)),
        ("listItem", (2, "ordinal", None, "tab", False)),
        ("paragraph", None),
        ("listItem", (8, "", None, "tab", False)),
        ("listItem", (0, "", None, "tab", False)),
    ]
    # Levels the numbering does not define carry no abstract numbering.
    assert [(b["list"]["numId"], b["list"]["abstractNumId"]) for b in blocks if "list" in b] == [
        ("90", "90")] * 6 + [("90", None)] * 2
    assert [(d["code"], d["anchor"] == blocks[i]["anchor"], d["message"]) for i, d in zip((5, 7, 8),
                                                                                          result["diagnostics"])] == [
        ("unsupported-numbering", True, "Numbering format ordinal is not rendered, so the marker is unresolved."),
        ("unsupported-numbering", True, "Numbering level 9 is outside 0..8, so the marker is unresolved."),
        ("unsupported-numbering", True, "Numbering level -1 is outside 0..8, so the marker is unresolved."),
    ]
    assert len(result["diagnostics"]) == 3


MARKED_RUNS = [
    ("bold", lambda r: setattr(r, "bold", True), [{"kind": "bold"}]),
    ("italic", lambda r: setattr(r, "italic", True), [{"kind": "italic"}]),
    ("single", lambda r: setattr(r, "underline", True), [{"kind": "underline", "style": "single"}]),
    ("double", lambda r: setattr(r, "underline", WD_UNDERLINE.DOUBLE), [{"kind": "underline", "style": "double"}]),
    ("strike", lambda r: setattr(r.font, "strike", True), [{"kind": "strike"}]),
    ("sub", lambda r: setattr(r.font, "subscript", True), [{"kind": "subscript"}]),
    ("super", lambda r: setattr(r.font, "superscript", True), [{"kind": "superscript"}]),
    ("hidden", lambda r: setattr(r.font, "hidden", True), [{"kind": "hidden"}]),
    ("all", lambda r: [setattr(r, "bold", True), setattr(r, "italic", True), setattr(r.font, "strike", True),
                       setattr(r.font, "hidden", True), setattr(r, "underline", WD_UNDERLINE.WAVY)],
     [{"kind": "bold"}, {"kind": "italic"}, {"kind": "underline", "style": "wave"}, {"kind": "strike"},
      {"kind": "hidden"}]),
    ("off", lambda r: setattr(r, "bold", False), []),
]


def rich_document():
    """Marked runs, a link, tabs, breaks, an astral character and five sections."""
    d = docx.Document()
    marked = d.add_paragraph()
    for text, apply, _ in MARKED_RUNS:
        apply(marked.add_run(text))
    mixed = d.add_paragraph("a\tb")
    mixed.add_run("c").add_break()
    mixed.add_run("d\U0001F600e")
    add_hyperlink(d, mixed, "site", "https://example.com/a?b=1")
    mixed._p[-1].set(qn("w:tooltip"), "Example")
    add_hyperlink(d, mixed, "bare", "https://example.com/")
    mixed.add_run("f").add_break(WD_BREAK.PAGE)
    mixed.add_run("g")
    for start in (WD_SECTION.CONTINUOUS, WD_SECTION.NEW_COLUMN, WD_SECTION.EVEN_PAGE, WD_SECTION.ODD_PAGE,
                  WD_SECTION.NEW_PAGE):
        d.add_section(start)
        d.add_paragraph(f"after {start.name}")
    for i, p in enumerate(d.paragraphs):
        p._p.set(qn("w14:paraId"), f"{0x1A2B3C00 + i:08X}")
    return d


@pytest.mark.parametrize("formatting", [True, False])
def test_run_formatting_gives_marks_in_their_order(formatting):
    result = export(opened(rich_document()), include_formatting=formatting)
    marked = body_blocks(result)[0]
    if formatting:
        assert [(i["text"], i["marks"]) for i in marked["paragraph"]["inlines"]] == [
            (text, marks) for text, _, marks in MARKED_RUNS]
        assert result["diagnostics"] == []
    else:
        # Nothing tells the runs apart any more, so they join into one text inline.
        assert [(i["text"], i["marks"]) for i in marked["paragraph"]["inlines"]] == [
            ("".join(text for text, _, _ in MARKED_RUNS), None)]
        assert [d["code"] for d in result["diagnostics"]] == ["formatting-omitted"]


def test_tabs_breaks_links_and_utf16_anchors():
    blocks = body_blocks(export(opened(rich_document())))
    mixed = blocks[1]
    pid = "1A2B3C01"
    assert mixed["anchor"] == {"kind": "paragraph", "story": "body", "paraId": pid}
    rows = [(i["kind"], i.get("text"), i["link"], i["anchor"]["start"]["offset"], i["anchor"]["end"]["offset"])
            for i in mixed["paragraph"]["inlines"][:7]]
    assert rows == [
        ("text", "a", None, 0, 1),
        ("tab", None, None, 1, 2),
        ("text", "bc", None, 2, 4),
        ("break", None, None, 4, 5),
        # The astral character counts two units.
        ("text", "d\U0001F600e", None, 5, 9),
        ("text", "site", {"href": "https://example.com/a?b=1", "title": "Example"}, 9, 13),
        ("text", "bare", {"href": "https://example.com/", "title": None}, 13, 17),
    ]
    assert mixed["paragraph"]["inlines"][3]["breakType"] == "line"
    assert all(i["anchor"]["kind"] == "range" and i["anchor"]["story"] == "body"
               and i["anchor"]["start"]["paraId"] == i["anchor"]["end"]["paraId"] == pid
               for i in mixed["paragraph"]["inlines"][:7])


def test_a_page_break_inside_a_paragraph_stays_between_its_texts():
    blocks = body_blocks(export(opened(rich_document())))
    tail = blocks[1]["paragraph"]["inlines"][7:]
    # The editing document does not hold the break, so it comes back where it stood, anchored at
    # its paragraph, and cuts the text around it.
    assert [(i["kind"], i.get("text"), i.get("breakType"), i["anchor"]) for i in tail] == [
        ("text", "f", None, tail[0]["anchor"]),
        ("break", None, "page", {"kind": "paragraph", "story": "body", "paraId": "1A2B3C01"}),
        ("text", "g", None, tail[2]["anchor"]),
    ]
    assert [(i["anchor"]["start"]["offset"], i["anchor"]["end"]["offset"]) for i in (tail[0], tail[2])] == [
        (17, 18), (18, 19)]
    assert blocks[2]["kind"] == "paragraph"


def test_sections_end_with_breaks_of_the_next_sections_type():
    blocks = body_blocks(export(opened(rich_document())))
    breaks = [(b["sectionIndex"], b["breakType"], b["anchor"]["paraId"]) for b in blocks if b["kind"] == "sectionBreak"]
    # python-docx closes each section with an empty paragraph holding its properties; the break
    # follows that paragraph and takes the start type of the section it opens.
    assert breaks == [(1, "continuous", "1A2B3C02"), (2, "nextColumn", "1A2B3C04"), (3, "evenPage", "1A2B3C06"),
                      (4, "oddPage", "1A2B3C08"), (5, "nextPage", "1A2B3C0A")]
    assert [b["kind"] for b in blocks].count("sectionBreak") == len(breaks)


@pytest.mark.parametrize("build", [rich_document, headings_and_lists])
def test_joined_inlines_equal_python_docx_paragraph_text(build):
    d = build()
    blocks = body_blocks(export(opened(d)))
    assert [joined(b) for b in blocks if "paragraph" in b] == [p.text for p in d.paragraphs]


# ---- Tracked changes in the three views ----

def styled(style, earlier, text):
    return (f'<w:p><w:pPr><w:pStyle w:val="{style}"/><w:pPrChange w:id="20" {AUTHOR}><w:pPr>'
            f'<w:pStyle w:val="{earlier}"/></w:pPr></w:pPrChange></w:pPr><w:r><w:t>{text}</w:t></w:r></w:p>')


TRACKED = [
    f'<w:p><w:r><w:t>keep </w:t></w:r><w:ins w:id="1" {AUTHOR}><w:r><w:t>new</w:t></w:r></w:ins>'
    f'<w:del w:id="2" w:author="Bo"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>',
    f'<w:p><w:moveFromRangeStart w:id="10" w:name="m1" {AUTHOR}/><w:moveFrom w:id="3" {AUTHOR}><w:r>'
    f'<w:delText>moved</w:delText></w:r></w:moveFrom><w:moveFromRangeEnd w:id="10"/><w:r><w:t> stays</w:t></w:r></w:p>',
    f'<w:p><w:r><w:t>land </w:t></w:r><w:moveToRangeStart w:id="11" w:name="m1" {AUTHOR}/><w:moveTo w:id="4" {AUTHOR}>'
    f'<w:r><w:t>moved</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="11"/></w:p>',
    f'<w:p><w:pPr><w:rPr><w:ins w:id="5" {AUTHOR}/></w:rPr></w:pPr><w:r><w:t>mark inserted</w:t></w:r></w:p>',
    '<w:p><w:r><w:t>after the inserted mark</w:t></w:r></w:p>',
    f'<w:p><w:pPr><w:rPr><w:del w:id="6" {AUTHOR}/></w:rPr></w:pPr><w:r><w:t>mark deleted</w:t></w:r></w:p>',
    '<w:p><w:r><w:t>after the deleted mark</w:t></w:r></w:p>',
    '<w:p><w:r><w:t>spacer</w:t></w:r></w:p>',
    f'<w:p><w:r><w:t>line</w:t></w:r><w:ins w:id="12" {AUTHOR}><w:r><w:br/></w:r></w:ins>'
    '<w:r><w:t>end</w:t></w:r></w:p>',
    styled("Heading1", "Normal", "now a heading"),
    styled("Normal", "Heading1", "once a heading"),
    f'<w:p><w:pPr><w:jc w:val="center"/><w:pPrChange w:id="21" {AUTHOR}><w:pPr><w:jc w:val="left"/></w:pPr>'
    f'</w:pPrChange></w:pPr><w:r><w:t>recentred</w:t></w:r></w:p>',
    f'<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id="8" {AUTHOR}><w:rPr/></w:rPrChange></w:rPr>'
    '<w:t>now bold</w:t></w:r></w:p>',
    f'<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id="9" {AUTHOR}><w:rPr><w:b/><w:sz w:val="30"/></w:rPr></w:rPrChange>'
    f'</w:rPr><w:t>resized</w:t></w:r></w:p>',
]

STYLE_RUNS = ("A tracked paragraph style change alters the style's run formatting, which this view cannot "
              "reconstruct in the paragraph's marks.")
MARKUP_STYLE = ("A tracked paragraph formatting change alters this paragraph's style or outline level, which the "
                "markup view cannot attribute.")
RUN_MARKS = "Tracked run formatting changes alter this paragraph's marks, which this view cannot reconstruct."


def tracked_document():
    d = docx.Document()
    add_xml(d, *TRACKED)
    return opened(d)


def summary(block):
    """What a reader sees of a block: its kind, its texts with their revisions, and its heading."""
    if block["kind"] == "unsupported":
        return ("unsupported", block["element"])
    return (block["kind"], [(i.get("text"), [(r["kind"], r["id"], r["author"]) for r in i["revisions"]])
                            for i in block["paragraph"]["inlines"]],
            block.get("heading") and block["heading"]["outlineLevel"])


def plain(*texts, level=None, kind="paragraph"):
    return (kind, [(t, []) for t in texts], level)


W_P = ("unsupported", "w:p")
ANN = "Ann"
VIEWS = {
    "accepted": ([
        plain("keep new"), plain(" stays"), plain("land moved"), plain("mark inserted"),
        plain("after the inserted mark"), W_P, W_P, plain("spacer"),
        ("paragraph", [("line", []), (None, []), ("end", [])], None),
        plain("now a heading", level=0, kind="heading"), plain("once a heading"), plain("recentred"),
        plain("now bold"), plain("resized"),
    ], {5: BOUNDARIES, 6: BOUNDARIES}, "Pending deletions are excluded from the accepted view."),
    "original": ([
        plain("keep old"), plain("moved stays"), plain("land "), W_P, W_P, plain("mark deleted"),
        plain("after the deleted mark"), plain("spacer"), plain("lineend"), W_P, W_P, plain("recentred"), W_P,
        plain("resized"),
    ], {3: BOUNDARIES, 4: BOUNDARIES, 9: STYLE_RUNS, 10: STYLE_RUNS, 12: RUN_MARKS},
        "Pending insertions are excluded from the original view."),
    "markup": ([
        ("paragraph", [("keep ", []), ("new", [("insertion", "1", ANN)]), ("old", [("deletion", "2", "Bo")])], None),
        ("paragraph", [("moved", [("moveFrom", "3", ANN)]), (" stays", [])], None),
        ("paragraph", [("land ", []), ("moved", [("moveTo", "4", ANN)])], None),
        W_P, W_P, W_P, W_P, plain("spacer"),
        ("paragraph", [("line", []), (None, [("insertion", "12", ANN)]), ("end", [])], None),
        W_P, W_P, plain("recentred"), W_P, plain("resized"),
    ], {3: BOUNDARIES, 4: BOUNDARIES, 5: BOUNDARIES, 6: BOUNDARIES, 9: MARKUP_STYLE, 10: MARKUP_STYLE, 12: RUN_MARKS},
        None),
}


@pytest.mark.parametrize("view", list(VIEWS))
def test_tracked_changes_in_each_view(view):
    expected, refused, excluded = VIEWS[view]
    result = export(tracked_document(), view)
    blocks = body_blocks(result)
    assert [summary(b) for b in blocks] == expected
    # Each refused paragraph carries its one warning; nothing else is anchored at a paragraph.
    for i, block in enumerate(blocks):
        message = refused.get(i)
        assert diagnostics_of(result, block["anchor"]) == ([("unsupported-revision", message)] if message else [])
    notices = [(d["code"], d["message"]) for d in result["diagnostics"] if d["anchor"] is None]
    assert notices == ([("revision-content-excluded", excluded)] if excluded else [])


def test_original_view_without_formatting_keeps_the_earlier_style():
    result = export(tracked_document(), "original", include_formatting=False)
    blocks = body_blocks(result)
    # Without marks nothing of the runs needs rebuilding, so only the paragraph marks stand in the way.
    assert [(b["kind"], b.get("paragraph", {}).get("styleId")) for b in blocks[9:13]] == [
        ("paragraph", "Normal"), ("heading", "Heading1"), ("paragraph", None), ("paragraph", None)]
    assert blocks[10]["heading"] == {"outlineLevel": 0, "source": {"kind": "style", "styleId": "Heading1"}}
    assert [d["message"] for d in result["diagnostics"] if d["code"] == "unsupported-revision"] == [BOUNDARIES] * 2


def test_a_paragraph_restyled_from_no_properties_shows_its_earlier_look():
    # What Word writes when a plain paragraph becomes a heading: the earlier properties are an
    # empty w:pPr, which records "none", not "unknown".
    d = docx.Document()
    add_xml(d, f'<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:pPrChange w:id="30" {AUTHOR}><w:pPr/></w:pPrChange>'
               '</w:pPr><w:r><w:t>promoted</w:t></w:r></w:p>')
    doc = opened(d)
    accepted, original = (body_blocks(export(doc, view, include_formatting=False))[-1]
                          for view in ("accepted", "original"))
    assert (accepted["kind"], accepted["paragraph"]["styleId"]) == ("heading", "Heading1")
    assert (original["kind"], original["paragraph"]["styleId"]) == ("paragraph", None)


# ---- Outline levels, styles and numbering read from the package ----

CLASSIFIED = [
    ('<w:pStyle w:val="Heading10"/>', "paragraph", None, True),
    ('<w:pStyle w:val="heading3"/>', "heading", {"outlineLevel": 2, "source": {"kind": "builtinStyleId",
                                                                             "styleId": "heading3"}}, True),
    ('<w:outlineLvl w:val="9"/>', "paragraph", None, False),
    ('<w:outlineLvl w:val="2"/>', "heading", {"outlineLevel": 2, "source": {"kind": "direct"}}, False),
    # A level written on the paragraph is its own even where the style gives the same one.
    ('<w:pStyle w:val="Heading2"/><w:outlineLvl w:val="1"/>', "heading",
     {"outlineLevel": 1, "source": {"kind": "direct"}}, False),
    ('<w:pStyle w:val="Heading2"/><w:outlineLvl w:val="4"/>', "heading",
     {"outlineLevel": 4, "source": {"kind": "direct"}}, False),
    ('<w:pStyle w:val="Heading2"/>', "heading", {"outlineLevel": 1, "source": {"kind": "style",
                                                                             "styleId": "Heading2"}}, False),
    ('<w:pStyle w:val="Missing"/>', "paragraph", None, True),
    ('<w:pStyle w:val="Missing"/>', "paragraph", None, True),
]


def test_outline_levels_and_undefined_styles():
    d = docx.Document()
    add_xml(d, *(f"<w:p><w:pPr>{ppr}</w:pPr><w:r><w:t>p{i}</w:t></w:r></w:p>" for i, (ppr, *_) in
                 enumerate(CLASSIFIED)))
    result = export(opened(d))
    blocks = body_blocks(result)
    assert [(b["kind"], b.get("heading")) for b in blocks] == [(kind, heading) for _, kind, heading, _ in CLASSIFIED]
    for block, (ppr, _, _, undefined) in zip(blocks, CLASSIFIED):
        style = block["paragraph"]["styleId"]
        assert diagnostics_of(result, block["anchor"]) == (
            [("unresolved-style", f"Style {style} is not defined in the document; the default paragraph style "
                                  "applies.")] if undefined else []), ppr


# ---- Limits over these documents ----

def tables_document():
    d = docx.Document()
    d.add_paragraph("before")
    table = d.add_table(rows=2, cols=2)
    table.cell(0, 0).text = "a"
    table.cell(1, 1).text = "d"
    table.cell(0, 1).add_table(rows=1, cols=1).cell(0, 0).text = "inner"
    d.add_paragraph("after")
    return opened(d)


DOCUMENTS = {
    "rich": lambda: opened(rich_document()),
    "lists": lambda: opened(headings_and_lists()),
    "tracked": tracked_document,
    "tables": tables_document,
}


@pytest.mark.parametrize("name", list(DOCUMENTS))
@pytest.mark.parametrize("view", ["accepted", "markup"])
def test_max_blocks_is_exact(name, view):
    doc = DOCUMENTS[name]()
    full = export(doc, view)
    count = sum(block_count(b) for b in body_blocks(full))
    assert not export(doc, view, max_blocks=count)["truncated"]
    cut = export(doc, view, max_blocks=count - 1)
    assert cut["truncated"] and body_blocks(cut) == body_blocks(full)[:len(body_blocks(cut))]
    assert len(body_blocks(cut)) == len(body_blocks(full)) - 1


@pytest.mark.parametrize("name", list(DOCUMENTS))
def test_results_stay_within_max_bytes(name):
    doc = DOCUMENTS[name]()
    full = export(doc, "markup")
    size = len(compact(full))
    flags = []
    for max_bytes in range(1024, size + 100, 61):
        result = export(doc, "markup", max_bytes=max_bytes)
        assert len(compact(result)) <= max_bytes and prefix_of(result, full)
        if result["truncated"]:
            assert [d["code"] for d in result["diagnostics"]].count("truncated") == 1
            assert result["diagnostics"][-1]["code"] == "truncated"
        flags.append(result["truncated"])
    assert flags[0] and not flags[-1] and flags == sorted(flags, reverse=True)
