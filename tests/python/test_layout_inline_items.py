"""What stands in a line besides text, laid out through Document.layout: tab leaders from the
paragraph's stops and from the run's glyphs, PAGE and NUMPAGES fields on every page, a horizontal
rule, and pictures on the baseline or centred alone on their line. The page's content starts at
(96, 96); lines have their top at 96 and their baseline 12 below it."""
import json

import _quillmere_docx as qd

LINE = {"headRun": 0, "headChar": 0, "width": 50, "ascent": 12, "descent": 4, "lineHeight": 16}


def paragraph(runs, line=None, lines=1, **members):
    line = {**LINE, "tailRun": len(runs) - 1, "tailChar": 1, **(line or {})}
    block = {"kind": "paragraph", "id": "p", "runs": runs, **members}
    return {"block": block, "measure": {"kind": "paragraph", "lines": [line] * lines,
                                        "totalHeight": lines * line["lineHeight"]}}


def advances(*widths):
    return {"runAdvances": [{"runIndex": i, "startChar": 0, "endChar": 1, "advance": w}
                            for i, w in enumerate(widths)]}


def laid_out(document, *entries, **options):
    envelope = {"measured": list(entries)}
    if options:
        envelope["options"] = options
    listed = document.layout(envelope).display_list
    assert qd.DisplayList.from_json(listed.json).json == listed.json
    return listed.to_dict()["pages"]


def of_kind(page, kind):
    return [p for p in page["primitives"] if p["kind"] == kind]


def test_tab_leaders_from_the_stops_and_from_the_runs_glyphs(blank_document):
    # The pen reaches the tab 60 px into the line: the stop at 60 px is not past it, the one at
    # 624 px is.
    tabs = [{"val": "left", "pos": 900, "leader": "hyphen"}, {"val": "right", "pos": 9360, "leader": "dot"}]
    runs = [{"kind": "text", "text": "a", "pmStart": 1}, {"kind": "tab", "pmStart": 2},
            {"kind": "text", "text": "5", "pmStart": 3}]
    glyphs = [{"kind": "text", "text": "a", "pmStart": 1},
              {"kind": "tab", "pmStart": 2, "leaderGlyphs": {"glyph": ".", "advance": 5, "fontSize": 9}},
              {"kind": "text", "text": "5", "pmStart": 3}]
    first, second = laid_out(blank_document, paragraph(runs, advances(60, 500, 10), attrs={"tabs": tabs}),
                             {"block": {"kind": "pageBreak", "id": "b"}, "measure": {"kind": "pageBreak"}},
                             paragraph(glyphs, advances(60, 500, 10), id="q"))
    [dots] = of_kind(first, "decoration")
    assert {k: dots[k] for k in ("deco", "x", "y", "w", "h", "dotted", "docStart")} == {
        "deco": "underline", "x": 156, "y": 104, "w": 500, "h": 1, "dotted": True, "docStart": 2}
    leader = [p for p in of_kind(second, "text") if "leaderGlyphs" in p]
    assert [(p["text"], p["x"], p["width"], p["leaderGlyphs"]) for p in leader] == [
        ("." * 100, 156, 500, {"glyph": ".", "count": 100, "x": 156, "baselineY": 108, "advance": 5, "width": 500,
                               "size": 9})]
    assert [p["x"] for p in of_kind(second, "text") if p["text"] == "5"] == [656]


def test_a_leader_glyph_of_a_megabyte_lays_out_without_its_copies(blank_document):
    runs = [{"kind": "tab", "pmStart": 1, "leaderGlyphs": {"glyph": "\u00b7" * 500000, "advance": 1}},
            {"kind": "tab", "pmStart": 2, "leaderGlyphs": {"glyph": "\u00b7-", "advance": 1e-9}}]
    [page] = laid_out(blank_document, paragraph(runs, advances(300, 1e12)))
    texts = [p["text"] for p in of_kind(page, "text")]
    assert all(len(t.encode()) <= 65536 for t in texts)
    assert [p["leaderGlyphs"]["count"] for p in of_kind(page, "text") if "leaderGlyphs" in p] == [10000]


def test_page_and_numpages_fields_show_each_pages_numbers(blank_document):
    runs = [{"kind": "field", "fieldType": "PAGE", "fallback": "1", "pmStart": 1},
            {"kind": "text", "text": " of ", "pmStart": 2},
            {"kind": "field", "fieldType": "NUMPAGES", "fallback": "1", "pmStart": 6}]
    page_break = {"block": {"kind": "pageBreak", "id": "b"}, "measure": {"kind": "pageBreak"}}
    pages = laid_out(blank_document, paragraph(runs, id="p1"), page_break, paragraph(runs, id="p2"), page_break,
                     paragraph(runs, id="p3"))
    assert [[p["text"] for p in of_kind(page, "text")] for page in pages] == [
        ["1", " of ", "3"], ["2", " of ", "3"], ["3", " of ", "3"]]
    assert [p["field"]["category"] for p in of_kind(pages[1], "text") if "field" in p] == ["PAGE", "NUMPAGES"]


def test_a_horizontal_rule_alone_and_centred(blank_document):
    # The content is 400 px wide: half of it, centred, starts 100 px in.
    rule = {"widthPercent": 50, "height": 3, "alignment": "center", "noShade": True, "color": "#888888",
            "pmStart": 5, "pmEnd": 6}
    runs = [{"kind": "text", "text": "", "pmStart": 5, "pmEnd": 6}]
    [page] = laid_out(blank_document, paragraph(runs, {"tailChar": 0}, attrs={"horizontalRules": [rule]}),
                      margins={"top": 96, "right": 320, "bottom": 96, "left": 96})
    assert of_kind(page, "rect") == [{"kind": "rect", "x": 196, "y": 105.533, "w": 200, "h": 2.467, "fill": "#888888",
                                      "fragmentDocStart": 5, "fragmentDocEnd": 6, "fromLine": 0, "toLine": 1}]


def test_pictures_on_the_baseline_and_centred_alone(blank_document):
    picture = {"kind": "image", "src": "rIdPic", "width": 30, "height": 10, "pmStart": 2, "pmEnd": 3}
    beside = [{"kind": "text", "text": "a", "pmStart": 1}, picture, {"kind": "text", "text": "b", "pmStart": 3}]
    alone = {**LINE, "headRun": 0, "tailRun": 0, "tailChar": 1, "lineHeight": 40,
             "runAdvances": [{"runIndex": 0, "startChar": 0, "endChar": 1, "advance": 30}]}
    [page] = laid_out(blank_document, paragraph(beside, advances(20, 30, 5)),
                      {"block": {"kind": "paragraph", "id": "q", "runs": [picture]},
                       "measure": {"kind": "paragraph", "lines": [alone], "totalHeight": 40}})
    # The second paragraph's line starts at 112 and is 40 high: the picture stands 15 below its top.
    assert [(p["relId"], p["x"], p["y"], p["w"], p["h"]) for p in of_kind(page, "image")] == [
        ("rIdPic", 116, 98, 30, 10), ("rIdPic", 96, 127, 30, 10)]
    assert [p["x"] for p in of_kind(page, "text") if p["text"] == "b"] == [146]
