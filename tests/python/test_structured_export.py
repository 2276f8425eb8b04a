"""Document.export_structured: refusals of the options, the result's envelope, which stories it
holds and in which order, the notices of story selection, and the byte limit."""
import json

import pytest

import _quillmere_docx as qd
from conftest import package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = R + "/"
DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
NS = f'xmlns:w="{W}" xmlns:r="{R}"'


def part(root, content):
    return f'<{root} {NS}>{content}</{root}>'.encode()


def paragraph(text):
    return f"<w:p><w:r><w:t>{text}</w:t></w:r></w:p>"


def diagram_without_data(number):
    """A diagram whose data part is missing: the open warns once for it."""
    return (
        '<w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">'
        f'<wp:extent cx="10" cy="10"/><wp:docPr id="{number}" name="D{number}"/>'
        f'<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="{DGM}">'
        f'<dgm:relIds xmlns:dgm="{DGM}" r:dm="rIdDm" r:lo="rIdLo" r:qs="" r:cs=""/>'
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>")


def document(headers=1, footers=0, footnotes=("1", "2"), comments=("3",), warnings=0, sections="", shared_part=False,
             separators=0):
    """A package with the stories asked for; each header, footer and note holds one paragraph.
    With `shared_part` every header relationship targets the first header's part."""
    rels = [("rIdFn", "footnotes", "footnotes.xml"), ("rIdCm", "comments", "comments.xml"),
            ("rIdDm", "diagramData", "diagrams/missing.xml")]
    refs = ""
    entries = []
    for i in range(headers):
        rels.append((f"rIdH{i}", "header", "header0.xml" if shared_part else f"header{i}.xml"))
        refs += f'<w:headerReference w:type="{"default" if i == 0 else "even"}" r:id="rIdH{i}"/>'
        entries.append((f"word/header{i}.xml", part("w:hdr", paragraph(f"Head {i}"))))
    for i in range(footers):
        rels.append((f"rIdF{i}", "footer", f"footer{i}.xml"))
        refs += f'<w:footerReference w:type="default" r:id="rIdF{i}"/>'
        entries.append((f"word/footer{i}.xml", part("w:ftr", paragraph(f"Foot {i}"))))
    notes = "".join(f'<w:footnote w:type="separator" w:id="-{n + 1}"><w:p/></w:footnote>' for n in range(separators))
    notes += "".join(f'<w:footnote w:id="{n}">{paragraph("Note " + n)}</w:footnote>' for n in footnotes)
    entries.append(("word/footnotes.xml", part("w:footnotes", notes)))
    # A comment is its id, or a pair of its id and its author (Ann by default).
    comment_parts = "".join(
        f'<w:comment w:id="{c}" w:author="{a}" w:date="2020-01-02T00:00:00Z">{paragraph("Why " + c)}</w:comment>'
        for c, a in ((c, "Ann") if isinstance(c, str) else c for c in comments))
    entries.append(("word/comments.xml", part("w:comments", comment_parts)))
    body = "".join(paragraph(f"Body {i}") for i in range(3))
    body += "<w:p>" + "".join(diagram_without_data(10 + i) for i in range(warnings)) + "</w:p>"
    body += sections + f"<w:sectPr>{refs}</w:sectPr>"
    rels_xml = "".join(f'<Relationship Id="{i}" Type="{REL}{t}" Target="{target}"/>' for i, t, target in rels)
    return qd.Document.open(package(
        [("word/document.xml", part("w:document", f"<w:body>{body}</w:body>")),
         ("word/_rels/document.xml.rels",
          f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels_xml}'
          "</Relationships>".encode())] + entries))


def compact(result):
    return json.dumps(result, separators=(",", ":"), ensure_ascii=False).encode()


# ---- Refusals ----

REFUSALS = [
    (dict(stories=[], max_blocks=0, max_bytes=100), "invalid-options", "stories must name at least one category"),
    (dict(max_blocks=0, max_bytes=100), "invalid-options", "maxBlocks must be at least 1"),
    (dict(max_blocks=1000001), "limit-exceeded", "maxBlocks may be at most 1000000"),
    (dict(max_bytes=1023), "invalid-options", "maxBytes must be at least 1024"),
    (dict(max_bytes=67108865), "limit-exceeded", "maxBytes may be at most 67108864"),
]


@pytest.mark.parametrize("options,code,message", REFUSALS, ids=[r[2] for r in REFUSALS])
def test_refusals_come_in_order_with_their_failure(blank_document, options, code, message):
    with pytest.raises(qd.ExportError) as info:
        blank_document.export_structured(revision_view="accepted", **options)
    assert str(info.value) == f"{code}: {message}"
    assert list(info.value.failure.items()) == [("code", code), ("target", None), ("message", message)]


@pytest.mark.parametrize("options", [dict(max_blocks=1), dict(max_blocks=1000000), dict(max_bytes=1024),
                                     dict(max_bytes=67108864)])
def test_bounds_are_accepted(blank_document, options):
    assert blank_document.export_structured(revision_view="accepted", **options)["schemaVersion"] == 1


# ---- Envelope and stories ----

def test_default_options_export_the_body():
    result = document().export_structured(revision_view="original")
    assert list(result) == ["schemaVersion", "revisionView", "anchorScope", "includedStories", "includeFormatting",
                            "stories", "diagnostics", "truncated"]
    assert result["revisionView"] == "original" and result["anchorScope"] == "snapshot"
    assert result["includedStories"] == ["body"]
    [body] = result["stories"]
    assert {k: v for k, v in body.items() if k != "blocks"} == {
        "story": "body", "kind": "body", "part": "word/document.xml", "noteId": None, "comment": None, "uses": []}
    assert [[i.get("text") for i in b["paragraph"]["inlines"]] for b in body["blocks"]] == [
        ["Body 0"], ["Body 1"], ["Body 2"], []]
    assert [(d["code"], d["message"]) for d in result["diagnostics"]] == [
        ("stories-omitted", '1 headers stories are not included; select "headers" to include them.'),
        ("stories-omitted", '2 footnotes stories are not included; select "footnotes" to include them.'),
        ("stories-omitted", '1 comments stories are not included; select "comments" to include them.'),
    ]
    assert result["truncated"] is False


def test_categories_are_sorted_once_and_stories_follow_them():
    doc = document(headers=1, footers=1)
    result = doc.export_structured(revision_view="markup", stories=["comments", "body", "comments"],
                                   include_formatting=False)
    assert result["includedStories"] == ["body", "comments"]
    assert [s["story"] for s in result["stories"]] == ["body", "comment:3"]
    comment = result["stories"][1]
    assert comment["part"] == "word/comments.xml"
    assert {k: comment["comment"][k] for k in ("id", "author", "date", "parentId", "resolved")} == {
        "id": "3", "author": "Ann", "date": "2020-01-02T00:00:00Z", "parentId": None, "resolved": False}
    assert result["diagnostics"][0] == {"code": "formatting-omitted", "severity": "info", "anchor": None,
                                        "message": "Formatting marks are omitted from this export."}

    every = doc.export_structured(revision_view="markup",
                                  stories=["body", "headers", "footers", "footnotes", "endnotes", "comments"])
    assert [(s["story"], s["kind"], s["noteId"], s["uses"]) for s in every["stories"]] == [
        ("body", "body", None, []),
        ("hf:rIdH0", "header", None, [{"sectionIndex": 0, "variant": "default"}]),
        ("hf:rIdF0", "footer", None, [{"sectionIndex": 0, "variant": "default"}]),
        ("fn:1", "footnote", "1", []),
        ("fn:2", "footnote", "2", []),
        ("comment:3", "comment", None, []),
    ]


def test_header_uses_follow_sections_and_their_inherited_references():
    first_section = '<w:p><w:pPr><w:sectPr><w:headerReference w:type="first" r:id="rIdH1"/></w:sectPr></w:pPr></w:p>'
    result = document(headers=2, sections=first_section).export_structured(revision_view="accepted",
                                                                          stories=["headers"])
    # The final section names rIdH0 as default and rIdH1 as even, then inherits rIdH1 as first
    # from the section before it; uses come in the order of each section's references.
    assert [(s["story"], s["uses"]) for s in result["stories"]] == [
        ("hf:rIdH0", [{"sectionIndex": 1, "variant": "default"}]),
        ("hf:rIdH1", [{"sectionIndex": 0, "variant": "first"}, {"sectionIndex": 1, "variant": "even"},
                      {"sectionIndex": 1, "variant": "first"}]),
    ]


def test_a_header_part_two_references_share_is_exported_once():
    result = document(headers=2, shared_part=True, separators=2).export_structured(
        revision_view="accepted", stories=["headers", "footnotes"])
    assert [(s["story"], s["part"], s["uses"]) for s in result["stories"]] == [
        ("hf:rIdH0", "word/header0.xml",
         [{"sectionIndex": 0, "variant": "default"}, {"sectionIndex": 0, "variant": "even"}]),
        ("fn:1", "word/footnotes.xml", []),
        ("fn:2", "word/footnotes.xml", []),
    ]
    assert [(d["code"], d["severity"], d["message"]) for d in result["diagnostics"]] == [
        ("ambiguous-identity", "info", "Story hf:rIdH1 reads part word/header0.xml as story hf:rIdH0 does and holds "
                                       "the same content, so it is exported once as hf:rIdH0."),
        ("stories-omitted", "info", '1 body stories are not included; select "body" to include them.'),
        ("stories-omitted", "info", '1 comments stories are not included; select "comments" to include them.'),
        ("stories-omitted", "info", "2 footnote separator notes are not exported."),
    ]


def test_parse_warnings_become_diagnostics_capped_per_code():
    few = document(warnings=2).export_structured(revision_view="accepted")
    warnings = [d for d in few["diagnostics"] if d["code"] == "parse-warning"]
    assert [d["message"] for d in warnings] == ["SmartArt diagram was skipped: no diagram data part was found."] * 2
    assert warnings[0]["severity"] == "warning"

    many = document(warnings=150).export_structured(revision_view="accepted")
    warnings = [d for d in many["diagnostics"] if d["code"] == "parse-warning"]
    assert len(warnings) == 100
    assert warnings[-1] == {"code": "parse-warning", "severity": "warning", "anchor": None,
                            "message": "Further diagnostics with this code were omitted."}


# ---- The byte limit ----

def test_results_stay_within_max_bytes_and_truncate_once():
    doc = document(headers=2, footers=1, footnotes=("1", "2", "3"), comments=("4", "5"), warnings=150)
    everything = ["body", "headers", "footers", "footnotes", "comments"]
    full = doc.export_structured(revision_view="markup", stories=everything)
    assert not full["truncated"]
    full_stories = full["stories"]
    for max_bytes in range(1024, len(compact(full)) + 200, 97):
        result = doc.export_structured(revision_view="markup", stories=everything, max_bytes=max_bytes)
        assert len(compact(result)) <= max_bytes
        if result["truncated"]:
            codes = [d["code"] for d in result["diagnostics"]]
            assert codes.count("truncated") == 1 and codes[-1] == "truncated"
            assert result["diagnostics"][-1]["message"] == (
                "The export stopped at its limits; content after this point is not included.")
        # Whole stories up to the last one, which may stop after any of its blocks.
        stories = result["stories"]
        if stories:
            assert stories[:-1] == full_stories[:len(stories) - 1]
            last, whole = stories[-1], full_stories[len(stories) - 1]
            assert last["blocks"] == whole["blocks"][:len(last["blocks"])]
            assert {**last, "blocks": []} == {**whole, "blocks": []}
    # Truncated below some size, complete from it on.
    flags = [doc.export_structured(revision_view="markup", stories=everything, max_bytes=b)["truncated"]
             for b in range(1024, len(compact(full)) + 200, 97)]
    assert flags[0] and not flags[-1]
    assert flags == sorted(flags, reverse=True)


def test_two_runs_give_the_same_bytes():
    doc = document(headers=2, footers=1, comments=("4", "5"), warnings=3)
    options = dict(revision_view="markup", stories=["body", "headers", "footers", "footnotes", "comments"])
    assert compact(doc.export_structured(**options)) == compact(doc.export_structured(**options))


def test_two_comments_with_one_id_give_two_stories_of_the_later_record():
    doc = document(comments=(("3", "Ann"), ("3", "Bo")))
    result = doc.export_structured(revision_view="markup", stories=["body", "comments"])
    comments = [s for s in result["stories"] if s["story"] == "comment:3"]
    assert [s["comment"]["author"] for s in comments] == ["Bo", "Bo"]
