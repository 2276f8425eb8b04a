"""The story source map over packages made from a python-docx base with hand-written parts: every
digest is the part's SHA-256 and every element path leads, by element-child index, to the element
it names."""

import hashlib
import io
import json
import zipfile

import docx
import pytest
from lxml import etree

import _quillmere_docx as qd

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
DECLARATIONS = (
    f'xmlns:w="{W}" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"'
)


@pytest.fixture(scope="module")
def story_sources():
    hook = getattr(qd, "_story_sources_for_tests", None)
    if hook is None:
        pytest.skip("module installed without test hooks (use `make install`)")
    return lambda package, request: hook(package, json.dumps(request))


def base_parts():
    """The parts of a fresh python-docx document, by name, in package order."""
    buf = io.BytesIO()
    docx.Document().save(buf)
    with zipfile.ZipFile(io.BytesIO(buf.getvalue())) as z:
        return {name: z.read(name) for name in z.namelist()}


def package(replace=(), drop=()):
    parts = base_parts()
    for name in drop:
        parts.pop(name, None)
    for name, data in replace:
        parts[name] = data.encode() if isinstance(data, str) else data
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)
    return buf.getvalue(), parts


def document(body):
    return f"<w:document {DECLARATIONS}><w:body>{body}</w:body></w:document>"


def control(tag, content):
    return (f'<w:sdt><w:sdtPr><w:tag w:val="{tag}"/></w:sdtPr>'
            f"<w:sdtContent>{content}</w:sdtContent></w:sdt>")


def follow(part_bytes, path):
    element = etree.fromstring(part_bytes)
    for index in path:
        element = [c for c in element if isinstance(c.tag, str)][index]
    return element


def check_anchor(parts, anchor, local):
    """The anchor's digest is its part's, and its path reaches an element named `local`."""
    data = parts[anchor["part"]]
    assert anchor["partSha256"] == hashlib.sha256(data).hexdigest()
    reached = follow(data, anchor["path"])
    assert etree.QName(reached).localname == local
    return reached


TABLE = "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"


def test_raw_blocks_comments_and_controls_point_into_their_parts(story_sources):
    body = (control("k", "<w:p/>") + TABLE + '<w:p w14:paraId="0A0B0C0D">'
            + control("inline", "<w:r><w:t>x</w:t></w:r>") + "</w:p>")
    comments = (f'<w:comments {DECLARATIONS}><w:comment w:id="3"><w:p/>'
                + control("c", "<w:p/>") + "</w:comment>"
                '<w:comment w:id="3"><w:p/></w:comment></w:comments>')
    data, parts = package(replace=[("word/document.xml", document(body)),
                                   ("Word/Comments.xml", comments)], drop=["word/comments.xml"])
    parts["word/comments.xml"] = parts["Word/Comments.xml"]
    out = story_sources(data, {
        "rawBlocks": [{"story": "body", "path": [["body"], ["block", 1]], "xml": TABLE, "ordinal": 0}],
        "comments": [{"id": "3"}],
    })
    assert out["mainPart"] == "word/document.xml"
    table = check_anchor(parts, out["rawBlockAnchors"]["body"][0], "tbl")
    assert etree.QName(table[0]).localname == "tr"
    check_anchor(parts, out["commentAnchors"]["3"], "comment")
    assert out["commentAnchors"]["3"]["path"] == [0]  # the first of the two with that id
    [in_comment] = out["controlSources"]
    assert in_comment["story"] == "comment:3" and in_comment["block"] and in_comment["tag"] == "c"
    check_anchor(parts, in_comment["anchor"], "sdt")
    # Nothing in the editing document: both body controls are extra, and point at w:sdt elements.
    assert out["extraSourceControlCount"] == 2
    for anchor in out["extraSourceControls"]:
        check_anchor(parts, anchor, "sdt")
    assert out["unreadableControlSourceCount"] == 0


def test_quoting_missing_and_unreadable_parts(story_sources):
    table = "<w:tbl><w:tr><w:tc>" + control("t", "<w:p/>") + "</w:tc></w:tr></w:tbl>"
    quoted = table.replace('w:val="t"', "w:val='t'")
    data, parts = package(replace=[("word/document.xml", document(table)),
                                   ("word/footnotes.xml", "<w:footnotes><w:footnote>")])
    out = story_sources(data, {
        "headers": [["hf:rId9", "word/header9.xml"], ["hf:rId10", None]],
        "rawBlocks": [
            {"story": "body", "path": [["body"], ["block", 0]], "xml": quoted, "ordinal": 0},
            {"story": "hf:rId9", "path": [["block", 0]], "xml": table, "ordinal": 0},
            {"story": "hf:rId10", "path": [["block", 0]], "xml": table, "ordinal": 0},
            {"story": "fn:1", "path": [["element", "footnote", "1"]], "xml": "<w:sdtContent>", "ordinal": 0},
        ],
    })
    # A different quoting: no anchor, but the control is scanned where the block sits.
    assert out["rawBlockAnchors"] == {}
    sources = out["controlSources"]
    assert len(sources) == 2
    check_anchor(parts, sources[0]["anchor"], "sdt")
    # The missing header part goes through its raw copy; the header without a part is dropped.
    assert sources[1]["anchor"] == {"story": "hf:rId9", "controlId": "hf:rId9|raw0#0/0/0"}
    assert out["unreadableControlSourceCount"] == 1
    assert "word/header9.xml" not in out["partRelationships"]


@pytest.mark.parametrize("expected, count, listed", [(1, 2, 0), (0, 3, 3), (3, 0, 0)])
def test_three_controls_of_one_key(story_sources, expected, count, listed):
    body = control("k", "<w:p/>") * 3
    data, parts = package(replace=[("word/document.xml", document(body))])
    key = f'<w:sdtPr><w:tag w:val="k"/></w:sdtPr>'
    request = {"expected": [["word/document.xml", key, expected]]} if expected else {}
    out = story_sources(data, request)
    assert out["extraSourceControlCount"] == count
    assert [a["path"] for a in out["extraSourceControls"]] == [[0, i] for i in range(listed)]
    [[part, facts_key, facts]] = out["controlFacts"]
    assert (part, facts_key) == ("word/document.xml", key)
    assert facts == {"exampleNames": [], "tracked": False, "nonText": False, "ambiguous": False}


def test_header_relationships_are_resolved(story_sources):
    header = f"<w:hdr {DECLARATIONS}><w:p/></w:hdr>"
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="t" Target="media/image1.png"/>'
            '<Relationship Id="rId2" Type="t" Target="https://example.com/" TargetMode="External"/>'
            "</Relationships>")
    data, _ = package(replace=[("word/header1.xml", header), ("word/_rels/header1.xml.rels", rels)])
    out = story_sources(data, {"headers": [["hf:rId5", "word/header1.xml"]]})
    assert out["partRelationships"]["word/header1.xml"] == {
        "rId1": ["word/media/image1.png", False], "rId2": ["https://example.com/", True]}
