"""The reading calls over packages a real word processor wrote (LibreOffice's Word export of the
sources in real_corpus.py): each opens, exports in every view with every story, renders as its
Markdown export does, lists and finds its controls, reads the texts python-docx reads, and saves
(as it stands, and rewritten whole from the model) into a package that reopens with the same
views and that LibreOffice reads back to the same text.

The packages are opened with `Document.open`, so the session's record of opened packages (and the
engine-side harness run over it under the sanitizers) holds them too.
"""
import fcntl
import hashlib
import io
import json
import os
import zipfile
from pathlib import Path

import pytest

import _quillmere_docx as qd
import real_corpus
from test_docx_agreement import tc_cells, their_text
from test_export_markdown import ALL_STORIES, VIEWS, assert_controls_found_by_tag, assert_markdown_is_the_rendered_export
from test_save import full_road_save

docx = pytest.importorskip("docx")
from docx.oxml.ns import qn  # noqa: E402
from docx.table import Table  # noqa: E402
from docx.text.paragraph import Paragraph  # noqa: E402

if real_corpus.soffice() is None:
    pytest.skip("LibreOffice (soffice) is not installed: scripts/bootstrap installs it", allow_module_level=True)

NAMES = list(real_corpus.SOURCES) + list(real_corpus.HTML_SOURCES)
MAX_BYTES = 8388608
ROADS = {"save": lambda document: document.save(), "full road": full_road_save}


def comparable(ours, theirs):
    """Our text and python-docx's of one paragraph, as far as they are meant to agree: a run
    inside a link or a field keeps its text in our views but not its tabs and breaks (python-docx
    reads a complex field's result runs as any other), so where the paragraph holds either,
    those are left out on both sides."""
    ours = their_text(ours)
    if theirs._p.xpath(".//w:hyperlink | .//w:fldSimple | .//w:fldChar"):
        return tuple(t.replace("\t", "").replace("\n", "") for t in (ours, theirs.text))
    return ours, theirs.text


@pytest.fixture(scope="session")
def converted(tmp_path_factory):
    """{name: package bytes} for every source, converted once per session: by the first of a
    pytest-xdist run's processes to ask, in the folder they share, the others reading what it
    wrote (each had converted the whole corpus again, some seconds of LibreOffice apiece)."""
    base = tmp_path_factory.getbasetemp()
    shared = base.parent if os.environ.get("PYTEST_XDIST_WORKER") else base
    folder = shared / "real-corpus"
    with open(shared / "real-corpus.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        listing = folder / "converted.json"
        if not listing.exists():
            folder.mkdir(exist_ok=True)
            written = real_corpus.convert_all(str(folder))
            listing.write_text(json.dumps(written))
        packages = json.loads(listing.read_text())
    assert sorted(packages) == sorted(NAMES), "LibreOffice did not convert every source"
    out = {}
    for name, path in packages.items():
        with open(path, "rb") as f:
            out[name] = f.read()
    return out


def their_body_paragraphs(element, parent):
    """python-docx paragraphs in our `paragraphs()` order: its walk of the body and of table
    cells, and also the paragraphs of block content controls, which python-docx's walk passes
    over (a writer's table of contents is one)."""
    for child in element.iterchildren():
        if child.tag == qn("w:p"):
            yield Paragraph(child, parent)
        elif child.tag == qn("w:tbl"):
            for row in tc_cells(Table(child, parent)):
                for cell in row:
                    yield from their_body_paragraphs(cell._tc, cell)
        elif child.tag == qn("w:sdt"):
            content = child.find(qn("w:sdtContent"))
            if content is not None:
                yield from their_body_paragraphs(content, parent)


def views(document):
    """Everything the read-only views and the three reading calls show, for comparing two opens."""
    return {
        "text": document.text,
        "paragraphs": [(p.id, p.text, p.style) for p in document.paragraphs()],
        "tables": [t.text for t in document.tables()],
        "sections": [(s.page_width, s.page_height, s.orientation) for s in document.sections()],
        "headers": [h.text for h in document.headers()],
        "footers": [f.text for f in document.footers()],
        "exports": [document.export_structured(revision_view=v, stories=ALL_STORIES, max_bytes=MAX_BYTES)
                    for v in VIEWS],
        "markdown": [document.export_markdown(revision_view=v, stories=ALL_STORIES) for v in VIEWS],
        "controls": document.list_content_controls(stories=ALL_STORIES),
    }


@pytest.mark.parametrize("name", NAMES)
def test_a_real_package_reads_through_every_call(converted, name):
    document = qd.Document.open(converted[name])
    for view in VIEWS:
        export = document.export_structured(revision_view=view, stories=ALL_STORIES, max_bytes=MAX_BYTES)
        body = [story for story in export["stories"] if story["kind"] == "body"]
        assert not export["truncated"] and body and body[0]["blocks"], (name, view)
        for stories in (None, ALL_STORIES):
            assert_markdown_is_the_rendered_export(document, name, revision_view=view, stories=stories,
                                                   max_bytes=MAX_BYTES)
    assert_controls_found_by_tag(document, name)


@pytest.mark.parametrize("name", NAMES)
def test_paragraph_texts_agree_with_python_docx(converted, name):
    ours = qd.Document.open(converted[name])
    theirs = docx.Document(io.BytesIO(converted[name]))
    their_all = list(their_body_paragraphs(theirs.element.body, theirs))
    assert len(ours.paragraphs()) == len(their_all)
    for our_paragraph, their_paragraph in zip(ours.paragraphs(), their_all):
        mine, its = comparable(our_paragraph.text, their_paragraph)
        assert mine == its, (name, their_paragraph.text)
    assert ours.text == "\n".join(p.text for p in ours.paragraphs() if p.text)


def their_headers_and_footers(document):
    """{relationship id: text} of every header and footer part python-docx finds referenced by a
    section, its text joined as ours is (the non-empty paragraph texts, one a line)."""
    found = {}
    for section in document.sections:
        for kind in ("header", "footer"):
            for reference in section._sectPr.findall(qn(f"w:{kind}Reference")):
                part = document.part.related_parts[reference.get(qn("r:id"))]
                texts = [p.text for p in their_body_paragraphs(part.element, part)]
                found[reference.get(qn("r:id"))] = "\n".join(t for t in texts if t)
    return found


@pytest.mark.parametrize("name", NAMES)
def test_header_and_footer_texts_agree_with_python_docx(converted, name):
    ours = qd.Document.open(converted[name])
    theirs = docx.Document(io.BytesIO(converted[name]))
    shown = {h.rel_id: their_text(h.text) for h in ours.headers() + ours.footers()}
    assert shown == their_headers_and_footers(theirs)


def exported_comments(document):
    """(id, author, text) of each comment story the export holds, its paragraphs one a line."""
    export = document.export_structured(revision_view="accepted", stories=["comments"], max_bytes=MAX_BYTES)
    found = []
    for story in export["stories"]:
        lines = ["".join(i["text"] for i in block["paragraph"]["inlines"] if i["kind"] == "text")
                 for block in story["blocks"] if "paragraph" in block]
        found.append((story["comment"]["id"], story["comment"]["author"], "\n".join(lines)))
    return found


@pytest.mark.parametrize("name", ["comments", "combined"])
def test_comments_agree_with_python_docx(converted, name):
    theirs = docx.Document(io.BytesIO(converted[name]))
    expected = [(str(c.comment_id), c.author, c.text) for c in theirs.comments]
    assert expected and exported_comments(qd.Document.open(converted[name])) == expected


def part_digests_checked(value, package):
    """`value` with the partSha256 of every source-part anchor taken out, once it is checked to be
    the digest of that part in `package`: a rewritten part has a new digest, and only there may
    two reads of one document differ."""
    if isinstance(value, list):
        return [part_digests_checked(v, package) for v in value]
    if not isinstance(value, dict):
        return value
    if value.get("kind") == "sourcePart":
        with zipfile.ZipFile(io.BytesIO(package)) as z:
            assert value["partSha256"] == hashlib.sha256(z.read(value["part"])).hexdigest(), value
    return {k: part_digests_checked(v, package) for k, v in value.items() if k != "partSha256"}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("name", NAMES)
def test_saving_and_reopening_keeps_every_view(converted, name, road):
    document = qd.Document.open(converted[name])
    package = ROADS[road](document)
    assert (part_digests_checked(views(qd.Document.open(package)), package)
            == part_digests_checked(views(document), converted[name]))


def libreoffice_texts(folder):
    """{name: text} of every package in `folder`, as LibreOffice reads it."""
    paths = sorted(str(p) for p in folder.glob("*.docx"))
    converted_texts = real_corpus.convert(paths, str(folder), "txt:Text (encoded):UTF8")
    return {n: Path(p).read_text(encoding="utf-8-sig") for n, p in converted_texts.items()}


@pytest.fixture(scope="session")
def their_texts(converted, tmp_path_factory):
    """LibreOffice's text of its own packages, read once for both roads."""
    theirs = tmp_path_factory.mktemp("theirs")
    for name, data in converted.items():
        (theirs / f"{name}.docx").write_bytes(data)
    return libreoffice_texts(theirs)


@pytest.mark.parametrize("road", ROADS)
def test_libreoffice_reads_our_saved_packages_as_it_read_its_own(converted, their_texts, tmp_path, road):
    ours = tmp_path / "ours"
    ours.mkdir()
    for name, data in converted.items():
        (ours / f"{name}.docx").write_bytes(ROADS[road](qd.Document.open(data)))
    texts = libreoffice_texts(ours)
    assert sorted(texts) == sorted(NAMES)
    assert texts == their_texts
