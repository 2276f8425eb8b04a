"""Paragraphs painted through Document.layout: each measured line (bidi slices, cluster advances,
run advances, or nothing to go by) gives text primitives at the place, size and font its line
says, stamped with its fragment; mixed-direction text without slices stands in the order of its
levels; markers, justification, the paragraph's own marks and its runs' lines; the display list
reads back as itself; and a page rendered with DejaVu Sans keeps its ink in its lines."""
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import _quillmere_docx as qd
from layout_envelopes import (
    envelope,
    fragments_of,
    ink_box,
    of_kind,
    pages_of,
    paragraph,
    register_default_family,
    rendered,
)

PLAIN_FONT = "400 14.667px Calibri, sans-serif"
HELLO = [{"kind": "text", "text": "Hello world", "pmStart": 1, "pmEnd": 12}]
LINE = {"headRun": 0, "headChar": 0, "tailRun": 0, "tailChar": 11, "width": 66, "ascent": 12, "descent": 4,
        "lineHeight": 18}


def texts_of(layout):
    return of_kind(pages_of(layout)[0]["primitives"], "text")


MEASURED_LINES = [
    # Slices in their visual order: the second slice stands first.
    ({"bidiSlices": [{"runIndex": 0, "startChar": 0, "endChar": 6, "advance": 36, "visualOrder": 1},
                     {"runIndex": 0, "startChar": 6, "endChar": 11, "advance": 30, "visualOrder": 0}]},
     [("world", 96, 30, 7, 12, 0), ("Hello ", 126, 36, 1, 7, 0)]),
    # Clusters ordered by their offsets.
    ({"clusterAdvances": [{"runIndex": 0, "startChar": 6, "endChar": 11, "advance": 30.5, "xOffset": 36},
                          {"runIndex": 0, "startChar": 0, "endChar": 6, "advance": 36, "xOffset": 0}]},
     [("Hello ", 96, 36, 1, 7, 0), ("world", 132, 30.5, 7, 12, 0)]),
    ({"runAdvances": [{"runIndex": 0, "startChar": 0, "endChar": 11, "advance": 66.25}]},
     [("Hello world", 96, 66.25, 1, 12, 0)]),
    # Nothing measured: the estimate is scaled to the line's width, and the level is not the item's.
    ({}, [("Hello world", 96, 66, 1, 12, None)]),
    # A slice without its advance sends the line to the estimate.
    ({"bidiSlices": [{"runIndex": 0, "startChar": 0, "endChar": 11}],
      "runAdvances": [{"runIndex": 0, "startChar": 0, "endChar": 11, "advance": 50}]},
     [("Hello world", 96, 66, 1, 12, None)]),
]


def test_measured_lines_give_texts_where_their_line_says(blank_document):
    for block_id, (measures, expected) in zip([7, "p"] * 3, MEASURED_LINES):
        entry = paragraph(block_id, runs=HELLO, line=[{**LINE, **measures}], paraId="0A1B", pmStart=0, pmEnd=13)
        layout = blank_document.layout(envelope(entry))
        fragment = fragments_of(layout)[0]
        assert (fragment["x"], fragment["y"]) == (96, 96)
        texts = texts_of(layout)
        assert [(t["text"], t["x"], t["width"], t["docStart"], t["docEnd"], t.get("bidiLevel")) for t in texts] == \
            expected, measures
        identity = {"blockId": 7} if block_id == 7 else {"blockKey": "p"}
        for t in texts:
            assert (t["baselineY"], t["font"], t["color"]) == (108, PLAIN_FONT, "#000000")
            assert {k: t.get(k) for k in ("fragmentDocStart", "fragmentDocEnd", "paraId", "fromLine", "toLine")} == \
                {"fragmentDocStart": 0, "fragmentDocEnd": 13, "paraId": "0A1B", "fromLine": 0, "toLine": 1}
            assert {k: t[k] for k in ("blockId", "blockKey") if k in t} == identity


def test_mixed_direction_text_without_slices_stands_in_the_order_of_its_levels(blank_document):
    rows = [
        # Right to left: the Latin word (level 2) stands left of the Hebrew (level 1); the line is
        # right-aligned in the 624 px column.
        ({"bidi": True}, "שלום abc", [("abc", 640, 30, None), ("שלום ", 670, 50, True)]),
        # Left to right: the Hebrew word keeps its place between the Latin ones.
        ({}, "ab שלום cd", [("ab ", 96, 30, None), ("שלום", 126, 40, True), (" cd", 166, 30, None)]),
    ]
    for attrs, text, expected in rows:
        line = {**LINE, "tailChar": len(text), "width": 10 * len(text)}
        entry = paragraph("p", runs=[{"kind": "text", "text": text, "pmStart": 1}], line=[line], attrs=attrs)
        texts = texts_of(blank_document.layout(envelope(entry)))
        assert [(t["text"], t["x"], t["width"], t.get("rtl")) for t in texts] == expected, text


def test_a_numbered_paragraph_gets_its_marker_before_its_first_line(blank_document):
    attrs = {"listMarker": "1.", "indent": {"left": 36, "hanging": 18}}
    lines = [{**LINE, "tailChar": 6}, {**LINE, "headChar": 6}]
    entry = paragraph("p", runs=HELLO, line=lines, attrs=attrs)
    texts = texts_of(blank_document.layout(envelope(entry)))
    marker, first, second = texts
    assert (marker["text"], marker["x"], marker["width"], marker["baselineY"], marker["font"]) == \
        ("1.", 114, 18, 108, PLAIN_FONT)
    assert marker["listMarker"] is True and "listMarker" not in first
    # Both lines start at the left indent: the marker hangs into the indent, the second line too.
    assert (first["x"], second["x"], second["baselineY"]) == (132, 132, 126)


def test_a_justified_line_spreads_its_spaces_and_the_last_stays_ragged(blank_document):
    lines = [{**LINE, "tailChar": 6, "width": 60}, {**LINE, "headChar": 6, "tailChar": 8, "width": 20}]
    entry = paragraph("p", runs=[{"kind": "text", "text": "aa bb cc", "pmStart": 1}], line=lines,
                      attrs={"alignment": "justify"})
    first, last = texts_of(blank_document.layout(envelope(entry)))
    # 564 px to share between two spaces.
    assert (first["text"], first["width"], first["wordSpacing"]) == ("aa bb ", 624, 282)
    assert (last["text"], last["width"], "wordSpacing" in last) == ("cc", 20, False)


def test_marks_washes_and_lines_all_carry_the_fragment_and_its_controls(blank_document):
    runs = [{"kind": "text", "text": "Hello ", "pmStart": 1, "underline": True},
            {"kind": "text", "text": "world", "pmStart": 7, "strike": True, "color": "#1f3864",
             "highlight": "yellow"}]
    line = {**LINE, "tailRun": 1, "tailChar": 5,
            "runAdvances": [{"runIndex": 0, "startChar": 0, "endChar": 6, "advance": 36},
                            {"runIndex": 1, "startChar": 0, "endChar": 5, "advance": 30}]}
    groups = [{"id": "g1", "sdtType": "group"}, {"id": "g2", "sdtType": "richText", "tag": "t"}]
    attrs = {"shading": "#eeeeee", "borders": {"top": {"color": "#ff0000", "width": 2}}}
    entry = paragraph(3, runs=runs, line=[line], attrs=attrs, sdtGroups=groups)
    primitives = pages_of(blank_document.layout(envelope(entry)))[0]["primitives"]
    shown = [(p["kind"], p.get("deco"), p.get("x", p.get("x1")), p.get("y", p.get("y1")), p.get("w"),
              p.get("h"), p.get("fill", p.get("color"))) for p in primitives]
    assert shown == [
        ("rect", None, 96, 96, 624, 18, "#eeeeee"),
        ("line", None, 96, 96, None, None, "#ff0000"),
        ("text", None, 96, None, None, None, "#000000"),
        ("decoration", "underline", 96, 111, 36, 1, "#000000"),  # 3 px below the baseline at 14.667 px
        ("decoration", "highlight", 132, 108 - 11.733, 30, 14.667, "yellow"),
        ("text", None, 132, None, None, None, "#1f3864"),
        ("decoration", "strike", 132, 104, 30, 1, "#1f3864"),  # 4 px above it
    ]
    path = [{"depth": 1, "groupId": "g1", "sdtType": "group"},
            {"depth": 2, "groupId": "g2", "sdtType": "richText", "tag": "t"}]
    for p in primitives:
        assert (p["fragmentDocStart"], p["fragmentDocEnd"], p["sdt"], p["sdtPath"]) == (1, 12, path[1], path)


def test_render_png_keeps_every_line_s_ink_in_its_box(blank_document):
    register_default_family(blank_document)
    lines = [{**LINE, "tailChar": 6, "width": 120, "ascent": 14, "lineHeight": 20},
             {**LINE, "headChar": 6, "width": 120, "ascent": 14, "lineHeight": 20}]
    hebrew = [{"kind": "text", "text": "שלום abc", "pmStart": 20}]
    entries = [paragraph("a", runs=HELLO, line=lines, attrs={"listMarker": "1.", "indent": {"left": 36,
                                                                                            "hanging": 18}}),
               paragraph("b", runs=hebrew, line=[{**LINE, "tailChar": 8, "width": 120, "ascent": 14,
                                                   "lineHeight": 20}], attrs={"bidi": True})]
    layout = blank_document.layout(envelope(*entries))
    image = rendered(blank_document, layout.display_list)
    boxes = []
    for t in texts_of(layout):
        top = t["baselineY"] - 14
        box = (int(t["x"]) - 1, int(top), int(t["x"] + t["width"]) + 2, int(top + 20))
        assert ink_box(image, box) is not None, t["text"]
        boxes.append(box)
    # Nothing outside the lines: blank them and the page is white.
    for box in boxes:
        image.paste((255, 255, 255), box)
    assert ink_box(image) is None


# Texts of Latin, Hebrew, spaces, an accented letter and a character outside the Basic
# Multilingual Plane (two UTF-16 units).
TEXTS = st.text(alphabet="ab ש\u05d1é\U0001f600", min_size=0, max_size=12)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


@st.composite
def paragraph_entries(draw, block_id):
    """A paragraph of up to four runs over up to five lines, cut anywhere in UTF-16 units, some
    lines with run advances, tall lines that split it over pages; positions from block_id * 1000."""
    texts = draw(st.lists(TEXTS, min_size=1, max_size=4))
    start = block_id * 1000
    runs, position = [], start + 1
    for text in texts:
        run = {"kind": "text", "text": text, "pmStart": position}
        if draw(st.booleans()):
            run["underline"] = True
        if draw(st.booleans()):
            run["strike"] = True
        runs.append(run)
        position += utf16_length(text)
    ends = [(r, utf16_length(t)) for r, t in enumerate(texts)]
    cuts = sorted(set(draw(st.lists(st.sampled_from([(r, c) for r, n in ends for c in range(n + 1)]),
                                    max_size=4))) | {(0, 0), ends[-1]})
    lines = []
    for (head_run, head_char), (tail_run, tail_char) in zip(cuts, cuts[1:] or cuts):
        line = {"headRun": head_run, "headChar": head_char, "tailRun": tail_run, "tailChar": tail_char,
                "width": draw(st.integers(0, 700)), "ascent": 10, "descent": 3,
                "lineHeight": draw(st.sampled_from([18, 300]))}
        if head_run == tail_run and draw(st.booleans()):
            line["runAdvances"] = [{"runIndex": head_run, "startChar": head_char, "endChar": tail_char,
                                    "advance": draw(st.integers(0, 300))}]
        lines.append(line)
    attrs = draw(st.fixed_dictionaries({}, optional={
        "bidi": st.booleans(), "alignment": st.sampled_from(["left", "right", "center", "justify"]),
        "indent": st.fixed_dictionaries({"left": st.integers(0, 80), "hanging": st.integers(0, 40)}),
        "listMarker": st.sampled_from(["1.", "•"]), "shading": st.just("#eeeeee"),
        "borders": st.just({"top": {}, "bottom": {"space": 2}})}))
    members = {"attrs": attrs, "paraId": "%08X" % (block_id * 7919 + 1), "pmStart": start, "pmEnd": position}
    if draw(st.booleans()):
        members["sdtGroups"] = [{"id": "g%d" % block_id, "sdtType": "richText"}]
    return paragraph(block_id, runs=runs, line=lines, **members)


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(entries=st.integers(1, 3).flatmap(lambda n: st.tuples(*[paragraph_entries(k) for k in range(n)])))
def test_every_primitive_carries_its_fragment_and_the_list_reads_back(blank_document, entries):
    layout = blank_document.layout(envelope(*entries))
    listed = layout.display_list
    assert qd.DisplayList.from_json(listed.json).json == listed.json
    blocks = {entry["block"]["id"]: entry["block"] for entry in entries}
    for index, page in enumerate(pages_of(layout)):
        # Positions of different paragraphs never meet, so a fragment is known by where it starts.
        fragments = {(f["pmStart"], f["fromLine"]): f for f in fragments_of(layout, index)}
        for p in page["primitives"]:
            fragment = fragments[(p["fragmentDocStart"], p["fromLine"])]
            block = blocks[fragment["blockId"]]
            assert (p["fragmentDocEnd"], p["toLine"], p["paraId"]) == (fragment["pmEnd"], fragment["toLine"],
                                                                      block["paraId"])
            groups = block.get("sdtGroups")
            assert p.get("sdt") == ({"depth": 1, "groupId": groups[0]["id"], "sdtType": "richText"}
                                    if groups else None)
            if p["kind"] != "line":
                assert p.get("blockId") == fragment["blockId"]
            if p["kind"] == "text" and "docStart" in p:
                assert fragment["pmStart"] <= p["docStart"] <= p["docEnd"] <= fragment["pmEnd"], p
