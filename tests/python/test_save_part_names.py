"""What a save may write into a hostile package: part names compared without regard to case, header
and footer relationships aimed at parts that are not theirs, bookkeeping parts that fool a text
search or do not parse, and a package without its main part. Every case is saved on both roads,
with and without an edit, and the result either keeps the package's names and bytes (plus the
parts the save documents it adds) or is refused with UnsupportedEditError naming the part."""
import io
import xml.etree.ElementTree as ET
import zipfile

import pytest

import _quillmere_docx as qd
from conftest import package
from test_save import OFFICE_DOCUMENT, R, W, W14, full_road_save, rels_part

CT = "http://schemas.openxmlformats.org/package/2006/content-types"
WML = "application/vnd.openxmlformats-officedocument.wordprocessingml"
HEADER_TYPE = f"{WML}.header+xml"
FOOTER_TYPE = f"{WML}.footer+xml"
NS = f'xmlns:w="{W}" xmlns:r="{R}" xmlns:w14="{W14}"'
# Parts a full save may add: the comment companions, media, and relationships parts of stories.
ADDED = ("word/commentsextended.xml", "word/commentsids.xml", "word/commentsextensible.xml")


def content_types(overrides, extra=""):
    entries = "".join(f'<Override PartName="{name}" ContentType="{t}"/>' for name, t in overrides)
    return (f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{CT}">{extra}'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            f'<Default Extension="xml" ContentType="application/xml"/>{entries}</Types>').encode()


def rel(rid, kind, target):
    return f'<Relationship Id="{rid}" Type="{R}/{kind}" Target="{target}"/>'


def story(root, text, pid):
    return f'<w:{root} {NS}><w:p w14:paraId="{pid}"><w:r><w:t>{text}</w:t></w:r></w:p></w:{root}>'.encode()


def hostile(header_target="header1.xml", footer_target=None, types=None, rels_extra="", extra_parts=(),
            main_rels="word/_rels/document.xml.rels", ct_extra=""):
    """A document whose header relationship aims at `header_target` (and footer relationship, when
    given, at `footer_target`); the header part itself is word/header1.xml."""
    refs = '<w:headerReference w:type="default" r:id="rIdH"/>'
    rels = rel("rIdH", "header", header_target) + rel("rIdS", "styles", "styles.xml") + rels_extra
    if footer_target:
        refs += '<w:footerReference w:type="default" r:id="rIdF"/>'
        rels += rel("rIdF", "footer", footer_target)
    body = (f'<w:p w14:paraId="00000001"><w:r><w:t>Hello</w:t></w:r></w:p>'
            f'<w:sectPr>{refs}</w:sectPr>')
    overrides = types if types is not None else [
        ("/word/document.xml", f"{WML}.document.main+xml"), ("/word/styles.xml", f"{WML}.styles+xml"),
        ("/word/header1.xml", HEADER_TYPE)]
    return package([
        ("[Content_Types].xml", content_types(overrides, ct_extra)),
        ("_rels/.rels", rels_part(f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" Target="word/document.xml"/>')),
        ("word/document.xml", f'<w:document {NS}><w:body>{body}</w:body></w:document>'.encode()),
        (main_rels, rels_part(rels)),
        ("word/styles.xml", f'<w:styles {NS}/>'.encode()),
        ("word/header1.xml", story("hdr", "Head", "00000002")),
        *extra_parts,
    ])


def mixed_case_stories():
    """Footnotes, comments and numbering parts and the main relationships spelled in capitals, a
    comment in the content types holding a false root end tag, and a commented-out relationship
    that names the comments part."""
    comments = (f'<w:comments {NS}><w:comment w:id="0" w:author="A"><w:p w14:paraId="0000C001"><w:r><w:t>why'
                '</w:t></w:r></w:p></w:comment></w:comments>').encode()
    notes = (f'<w:footnotes {NS}><w:footnote w:id="1"><w:p w14:paraId="0000F001"><w:r><w:t>note</w:t></w:r>'
             '</w:p></w:footnote></w:footnotes>').encode()
    numbering = (f'<w:numbering {NS}><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/>'
                 '<w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/>'
                 '</w:num></w:numbering>').encode()
    return hostile(
        "HEADER1.XML",
        rels_extra=(rel("rIdC", "comments", "Comments.xml") + rel("rIdN", "footnotes", "Footnotes.xml")
                    + rel("rIdU", "numbering", "Numbering.xml")
                    + '<!-- <Relationship Id="rId9" Type="x" Target="commentsExtended.xml"/> -->'),
        main_rels="word/_rels/Document.xml.rels",
        ct_extra='<!-- </Types> PartName="/word/commentsIds.xml" -->',
        extra_parts=[("word/Comments.xml", comments), ("word/Footnotes.xml", notes),
                     ("word/Numbering.xml", numbering)])


def no_main_part():
    return package([
        ("[Content_Types].xml", content_types([])),
        ("docProps/app.xml", b"<Properties/>"),
    ])


# (name, package builder, the part a full save refuses, or None when it saves)
CASES = [
    ("header target in capitals", lambda: hostile("HEADER1.XML"), None),
    ("mixed-case story parts", mixed_case_stories, None),
    ("header target spelling the main part", lambda: hostile("Document.xml"), "word/document.xml"),
    ("header target spelling the package relationships", lambda: hostile("../_RELS/.rels"), "_rels/.rels"),
    ("header target spelling the content types", lambda: hostile("../[content_types].xml"), "[Content_Types].xml"),
    ("header relationship to the styles", lambda: hostile("styles.xml"), "word/styles.xml"),
    ("header and footer relationships to one part",
     lambda: hostile(footer_target="header1.xml", types=[("/word/header1.xml", HEADER_TYPE)]), "word/header1.xml"),
    ("header and footer to a part typed by its extension", lambda: hostile(footer_target="header1.xml", types=[]),
     "word/header1.xml"),
    ("content types that do not parse",
     lambda: hostile(ct_extra="<Default Extension='png' ContentType='image/png'>"), "[Content_Types].xml"),
    ("no main part", no_main_part, None),
]

ROADS = {
    "save": lambda d: d.save(),
    "full road": full_road_save,
}


def names_and_bytes(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {n: z.read(n) for n in z.namelist()}, z.namelist()


def check_saved(source, saved, edited):
    """The package invariants of a save that went through."""
    before, before_order = names_and_bytes(source)
    after, after_order = names_and_bytes(saved)
    lowered = [n.lower() for n in after_order]
    assert len(set(lowered)) == len(lowered), after_order
    assert after_order[:len(before_order)] == before_order
    for name in after_order[len(before_order):]:
        assert name.lower() in ADDED, name
    rewritten = {"word/document.xml", "word/header1.xml", "word/comments.xml", "word/footnotes.xml",
                 "[content_types].xml", "word/_rels/document.xml.rels"}
    for name, data in before.items():
        if data != after[name]:
            assert edited and name.lower() in rewritten, name
    if "[Content_Types].xml" in after and after["[Content_Types].xml"] != before["[Content_Types].xml"]:
        root = ET.fromstring(after["[Content_Types].xml"])
        defaults = {e.get("Extension").lower() for e in root if e.tag == f"{{{CT}}}Default"}
        overrides = [e.get("PartName").lower() for e in root if e.tag == f"{{{CT}}}Override"]
        assert len(set(overrides)) == len(overrides), overrides
        for name in after_order:
            if name == "[Content_Types].xml":
                continue
            assert f"/{name.lower()}" in overrides or name.rsplit(".", 1)[-1].lower() in defaults, name


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("edit", [False, True], ids=["unedited", "edited"])
@pytest.mark.parametrize("name, build, refused", CASES, ids=[c[0] for c in CASES])
def test_hostile_packages(name, build, refused, edit, road):
    source = build()
    document = qd.Document.open(source)
    if edit:
        if not document.paragraphs():
            pytest.skip("nothing to edit")
        document.replace_text("00000001", "Edited")
    # The selective road rewrites only the main part's changed paragraphs, so only the full road
    # meets the parts it must refuse.
    if refused and road == "full road":
        with pytest.raises(qd.UnsupportedEditError) as info:
            ROADS[road](document)
        assert refused.lower() in str(info.value).lower()
        return
    check_saved(source, ROADS[road](document), edit or road == "full road")


def test_capital_targets_rewrite_the_source_parts():
    """A full save writes the header, notes and comments into the entries the open read them from."""
    document = qd.Document.open(mixed_case_stories())
    saved, order = names_and_bytes(full_road_save(document))
    assert b"Head" in saved["word/header1.xml"] and b"w:hdr" in saved["word/header1.xml"]
    assert b"note" in saved["word/Footnotes.xml"]
    assert b"why" in saved["word/Comments.xml"]
    rels = ET.fromstring(saved["word/_rels/Document.xml.rels"])
    targets = [e.get("Target") for e in rels]
    # The commented-out relationship did not count: commentsExtended got a relationship of its own.
    assert "commentsExtended.xml" in targets and targets.count("Comments.xml") == 1
    reopened = qd.Document.open(full_road_save(document))
    assert [p.text for p in reopened.paragraphs()] == [p.text for p in document.paragraphs()]
